/*
 * Turns a PSF console font into 256 glyphs in CP437 order. LoadConsoleFont gathers the
 * decompressed file in memory and hands it to ParseConsoleFont, which works on that buffer alone.
 * ReadLayout brings both PSF headers into one Layout, ReadTable inverts the font's Unicode table
 * into a map from character to glyph, and the final loop looks up each code's character there and
 * copies its rows.
 */
#include "tools/vexarun/console_font.h"

#include <zlib.h>

#include <map>
#include <vector>

#include "format/little_endian.h"
#include "host_common/cp437.h"

namespace vexarun {
namespace {

const uint8_t kPsf1[2] = {0x36, 0x04};
const uint8_t kPsf2[4] = {0x72, 0xB5, 0x4A, 0x86};
enum { kPsf1HasTable = 0x02, kPsf1Has512 = 0x01, kPsf2HasTable = 0x01 };

struct Layout {
  uint32_t glyphs = 0, glyphBytes = 0, headerBytes = 0, width = 0, height = 0;
  bool table = false, utf8 = false;
};

bool ReadLayout(const uint8_t* d, size_t size, Layout* l) {
  // The size test comes first, so no header field is read beyond the data. A PSF 1 glyph is 8
  // pixels wide, one byte per row, so d[3] serves as both its byte count and its height.
  if (size >= 4 && d[0] == kPsf1[0] && d[1] == kPsf1[1]) {
    *l = Layout{(d[2] & kPsf1Has512) ? 512u : 256u, d[3], 4, 8, d[3], (d[2] & kPsf1HasTable) != 0, false};
    return true;
  }
  if (size >= 32 && d[0] == kPsf2[0] && d[1] == kPsf2[1] && d[2] == kPsf2[2] && d[3] == kPsf2[3]) {
    *l = Layout{Le32(d + 16), Le32(d + 20), Le32(d + 8), Le32(d + 28), Le32(d + 24),
                (Le32(d + 12) & kPsf2HasTable) != 0, true};
    return true;
  }
  return false;
}

// One UTF-8 character at *at, advancing; -1 for a malformed one.
long NextUtf8(const uint8_t* d, size_t end, size_t* at) {
  uint8_t b = d[(*at)++];
  int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return -1;
  // Keeps the lead byte's payload bits: 5, 4 or 3 for 1, 2 or 3 further bytes. E2 94 80 gives 2,
  // then 0x94, then 0x2500.
  long c = more == 0 ? b : b & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    // The offending byte stays unread, so an entry's closing 0xFF behind a broken character still
    // ends that entry in ReadTable.
    if (*at >= end || (d[*at] & 0xC0) != 0x80) return -1;
    c = (c << 6) | (d[(*at)++] & 0x3F);
  }
  return c;
}

// The Unicode table: each code point to the first glyph that shows it.
// Sequences (after the table's sequence mark) are combinations, skipped.
std::map<long, uint32_t> ReadTable(const uint8_t* d, size_t at, size_t end, const Layout& l) {
  std::map<long, uint32_t> glyphOf;
  for (uint32_t glyph = 0; glyph < l.glyphs && at < end; ++glyph) {
    bool sequence = false;
    while (at < end) {
      long c;
      if (l.utf8) {
        if (d[at] == 0xFF) { ++at; break; }
        if (d[at] == 0xFE) { ++at; sequence = true; continue; }
        c = NextUtf8(d, end, &at);
      } else {
        if (at + 2 > end) { at = end; break; }
        c = Le16(d + at);
        at += 2;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) { sequence = true; continue; }
      }
      // A malformed UTF-8 character (-1) is passed over and the rest of the entry still counts.
      if (!sequence && c >= 0 && !glyphOf.count(c)) glyphOf[c] = glyph;
    }
  }
  return glyphOf;
}

}  // namespace

const char kDefaultConsoleFont[] = "/usr/share/consolefonts/default8x16.psf.gz";

bool ParseConsoleFont(const uint8_t* data, size_t size, CellFont* font, std::string* why) {
  Layout l;
  if (!ReadLayout(data, size, &l)) {
    *why = "not a PSF console font";
    return false;
  }
  if (l.width != 8 || l.height != 16 || l.glyphBytes != 16 || l.glyphs < 256) {
    *why = "not a font of 256 or more 8 x 16 glyphs";
    return false;
  }
  // Widened before multiplying, since the glyph count comes from the file and a 32-bit product
  // could wrap.
  size_t tableAt = static_cast<size_t>(l.headerBytes) + static_cast<size_t>(l.glyphs) * 16;
  if (tableAt > size) {
    *why = "cut short in its glyphs";
    return false;
  }
  std::map<long, uint32_t> glyphOf;
  if (l.table) glyphOf = ReadTable(data, tableAt, size, l);
  for (int code = 0; code < 256; ++code) {
    uint32_t glyph = static_cast<uint32_t>(code);
    if (l.table) {
      // In a font whose glyph 190 is listed for 'A', code 65 takes glyph 190; without a table it
      // takes glyph 65.
      long c = static_cast<long>(host::Cp437Wide(static_cast<uint8_t>(code)));
      auto it = glyphOf.find(c);
      if (it == glyphOf.end()) {
        *why = "has no glyph for CP437 code " + std::to_string(code);
        return false;
      }
      glyph = it->second;
    }
    // Rows are stored as the codes are resolved: a failure at code 200 leaves 0 to 199 already
    // overwritten, so font is complete only on true.
    for (int row = 0; row < 16; ++row) font->rows[code][row] = data[l.headerBytes + glyph * 16 + row];
  }
  return true;
}

bool LoadConsoleFont(const std::string& path, CellFont* font, std::string* why) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) {
    *why = "cannot be read";
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t buf[16384];
  int n;
  while ((n = gzread(in, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  // gzread gives 0 at the end of the data and a negative number on an error, which the loop alone
  // does not tell apart.
  bool ok = n == 0;
  gzclose(in);
  if (!ok) {
    *why = "cannot be read (a damaged gzip file)";
    return false;
  }
  return ParseConsoleFont(data.data(), data.size(), font, why);
}

}  // namespace vexarun
