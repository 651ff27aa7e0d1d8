// A static web page on which visitors try an installer in their browser:
// DOSBox compiled to WebAssembly (the npm package emulators) runs it with
// the installer on A: and an empty C:.
#ifndef VEXA_TOOLS_VEXAPACK_WEB_PAGE_H
#define VEXA_TOOLS_VEXAPACK_WEB_PAGE_H

#include <cstdio>
#include <string>

namespace vexapack {

struct WebOptions {
  std::string output;     // the folder to write
  std::string installer;  // an installer file with an 8.3 name
};

// Writes the folder: index.html and vexa-page.js (the page), the installer
// under its DOS name (volume 1 of a set with its further volumes, found
// beside it, under theirs: the page puts them all on A:, as on a CD), screen.png (its welcome screen, shown until DOSBox
// starts, made by vexarun beside vexapack), emulators/ (emulators.js,
// wdosbox.js, wdosbox.wasm from the tools' data folder) and
// licenses/ (the emulator's licence and what it covers). The page loads
// nothing from outside the folder. An earlier page in output is replaced;
// any other non-empty folder is refused. Says on out how to serve the
// folder. False with one line in error naming the file and the fault; then
// output is as it was.
bool MakeWebPage(const WebOptions& options, std::FILE* out, std::string* error);

}  // namespace vexapack

#endif
