#include "host_common/glob_match.h"

#include <cctype>
#include <cstring>

namespace host {
namespace {

// The class named at p ("alpha:]..."); its length through ":]" in *used,
// 0 when no known class is named there.
bool InClass(const char* p, unsigned char c, size_t* used) {
  static const struct {
    const char* name;
    int (*test)(int);
  } kClasses[] = {{"alnum", isalnum}, {"alpha", isalpha}, {"blank", isblank}, {"cntrl", iscntrl},
                  {"digit", isdigit}, {"graph", isgraph}, {"lower", islower}, {"print", isprint},
                  {"punct", ispunct}, {"space", isspace}, {"upper", isupper}, {"xdigit", isxdigit}};
  *used = 0;
  for (const auto& k : kClasses) {
    size_t n = std::strlen(k.name);
    if (std::strncmp(p, k.name, n) == 0 && p[n] == ':' && p[n + 1] == ']') {
      *used = n + 2;
      // The C locale's classes, whatever the program's locale is.
      return c < 0x80 && k.test(c) != 0;
    }
  }
  return false;
}

// Matches the set that starts after the [ at p against c. The position
// past the set's ] in *end; false in *closed when the set has no ].
bool SetMatches(const char* p, unsigned char c, const char** end, bool* closed) {
  bool negate = *p == '!' || *p == '^';
  if (negate) ++p;
  bool found = false;
  bool first = true;
  for (; *p; first = false) {
    if (*p == ']' && !first) {
      *end = p + 1;
      *closed = true;
      return found != negate;
    }
    if (p[0] == '[' && p[1] == ':') {
      size_t used;
      bool in = InClass(p + 2, c, &used);
      if (used) {
        found = found || in;
        p += 2 + used;
        continue;
      }
    }
    unsigned char lo = static_cast<unsigned char>(*p);
    if (lo == '\\' && p[1]) lo = static_cast<unsigned char>(*++p);
    ++p;
    unsigned char hi = lo;
    if (p[0] == '-' && p[1] && p[1] != ']') {
      hi = static_cast<unsigned char>(p[1]);
      p += 2;
      if (hi == '\\' && *p) hi = static_cast<unsigned char>(*p++);
    }
    if (lo <= c && c <= hi) found = true;
  }
  *closed = false;
  return false;
}

bool Match(const char* p, const char* t, bool pathname) {
  for (;; ++p, ++t) {
    switch (*p) {
      case '\0':
        return *t == '\0';
      case '*': {
        while (*p == '*') ++p;
        for (const char* at = t;; ++at) {
          if (Match(p, at, pathname)) return true;
          if (*at == '\0' || (pathname && *at == '/')) return false;
        }
      }
      case '?':
        if (*t == '\0' || (pathname && *t == '/')) return false;
        break;
      case '[': {
        if (*t == '\0' || (pathname && *t == '/')) return false;
        const char* end;
        bool closed;
        bool in = SetMatches(p + 1, static_cast<unsigned char>(*t), &end, &closed);
        if (!closed) {
          // A plain [.
          if (*t != '[') return false;
          break;
        }
        if (!in) return false;
        p = end - 1;
        break;
      }
      case '\\':
        if (p[1] == '\0') return false;
        ++p;
        if (*t != *p) return false;
        break;
      default:
        if (*t != *p) return false;
    }
  }
}

}  // namespace

bool GlobMatch(const std::string& pattern, const std::string& text, bool pathname) {
  return Match(pattern.c_str(), text.c_str(), pathname);
}

}  // namespace host
