/*
 * Makes test contents of a requested size and lists them in one table of names and makers. The
 * generators written out here start from fixed values, so a size gives the same bytes in every
 * run. The table is built on the first call of ContentKinds and shared by later callers, who pick
 * an entry and call its make. Since make is a plain function pointer, the lambdas cannot capture
 * anything.
 */
#include "tests/content_kinds.h"

namespace testing_support {
namespace {

// Runs of a few symbols with lengths that vary, as in a simple image.
Bytes Runs(size_t n) {
  Bytes out;
  uint32_t x = 9;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    out.insert(out.end(), 1 + (x >> 20) % 40, "\x00\x0F\xF0\xFF"[(x >> 16) % 4]);
  }
  // The last run may overshoot n by up to 39 bytes; this cuts it off.
  out.resize(n);
  return out;
}

}  // namespace

Bytes CSource(size_t n) {
  static const char* const parts[] = {"static ", "int ", "uint16_t ", "return ", "if (", "count", "size",
                                      " == ", " < ", "buffer[i]", ");\n", ";\n", "  ", "{\n", "}\n",
                                      "Copy", "File", "(handle, ", "dest", ", 0", "++i", "for (i = 0; "};
  Bytes out;
  uint32_t x = 5;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    // 22 is the number of entries in parts and must change with it.
    for (const char* p = parts[(x >> 16) % 22]; *p && out.size() < n; ++p) out.push_back(static_cast<uint8_t>(*p));
  }
  return out;
}

const std::vector<ContentKind>& ContentKinds() {
  static const std::vector<ContentKind> kinds = {
      {"zeros", [](size_t n) { return Bytes(n, 0); }},
      {"text", [](size_t n) { return Text(n, 17); }},
      {"C source", CSource},
      {"runs", Runs},
      {"random", [](size_t n) { return Pattern(n, 3); }},
      {"eight letters at random",  // short matches, many choices, past 3,840 codes
       [](size_t n) {
         Bytes b = Pattern(n, 5);
         for (uint8_t& c : b) c = static_cast<uint8_t>('a' + c % 8);
         return b;
       }},
      {"two symbols",
       [](size_t n) {
         Bytes b(n);
         for (size_t i = 0; i < n; ++i) b[i] = "ab"[(i * i / 7 + i / 13) % 2];
         return b;
       }},
      {"all bytes ascending",
       [](size_t n) {
         Bytes b(n);
         for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
         return b;
       }},
  };
  return kinds;
}

}  // namespace testing_support
