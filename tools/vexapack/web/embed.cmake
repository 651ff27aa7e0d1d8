# Writes OUT, a C++ header holding the page's own files from DIR as raw
# string literals (cmake -DDIR=... -DOUT=... -P embed.cmake).
file(READ ${DIR}/index.html html)
file(READ ${DIR}/vexa-page.js script)
file(WRITE ${OUT} "// Made by tools/vexapack/web/embed.cmake from index.html and vexa-page.js beside it.
#ifndef VEXA_WEB_ASSETS_H
#define VEXA_WEB_ASSETS_H
namespace web_assets {
const char kIndexHtml[] = R\"VEXAWEB(${html})VEXAWEB\";
const char kPageScript[] = R\"VEXAWEB(${script})VEXAWEB\";
}  // namespace web_assets
#endif
")
