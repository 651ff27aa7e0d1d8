/*
 * Each maker seeds a generator of its own, appends to a buffer until it holds at least the size
 * asked for, and cuts it there. Text is put together from fixed word lists in which early entries
 * are favoured, so words and phrases repeat; licences and manuals wrap theirs through Lines, while
 * programs and icons are written byte by byte through Emit. No maker keeps state between calls.
 * Every draw moves the generator on, so adding, dropping or reordering a draw or a list entry
 * changes the bytes that follow. Callers reach the makers through the table at the end.
 */
#include "tests/packing_corpus.h"

#include <string>

#include "tests/split_mix.h"

namespace testing_support {
namespace {

// Draws from the fixed generator, the same on every platform.
struct Random {
  uint64_t state;
  uint64_t Next() { return SplitMix64(&state); }
  // Gives 0 to n - 1; n must not be 0, as it is the divisor.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // Index into a list of n, the first ones far more often: the least of
  // two or three draws.
  uint32_t Skewed(uint32_t n) {
    // Three draws are always made, and the least wins: for n = 8, index 0 comes up in about 169 of
    // 512 cases and index 7 in 1, where a plain draw gives 64 each.
    uint32_t a = Below(n), b = Below(n), c = Below(n);
    return a < b ? (a < c ? a : c) : (b < c ? b : c);
  }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Skewed(N)];
  }
};

using Bytes = std::vector<uint8_t>;

void Put(Bytes* out, const std::string& s) { out->insert(out->end(), s.begin(), s.end()); }

// Words laid into lines of at most 72 characters.
struct Lines {
  Bytes* out;
  size_t column = 0;
  void Word(const std::string& w) {
    // The 1 is the blank before the word: at column 66 a word of 5 letters ends at 72 and stays,
    // one of 6 starts a new line. A word is never broken, and one longer than a line stands alone,
    // since an empty line is not closed.
    if (column > 0 && column + 1 + w.size() > 72) {
      Put(out, "\n");
      column = 0;
    }
    if (column > 0) {
      Put(out, " ");
      ++column;
    }
    Put(out, w);
    column += w.size();
  }
  void Text(const std::string& s) {
    size_t at = 0;
    while (at < s.size()) {
      size_t space = s.find(' ', at);
      if (space == std::string::npos) space = s.size();
      // Blanks in a row give no empty word. After the last word, at is one past the end of s,
      // which ends the loop.
      if (space > at) Word(s.substr(at, space - at));
      at = space + 1;
    }
  }
  void End() {
    // An open line needs one newline to end it and a second for the blank line after the
    // paragraph. Resetting column lets the next paragraph start without a leading blank.
    Put(out, column > 0 ? "\n\n" : "\n");
    column = 0;
  }
};

const char* const kLicenceSentences[] = {
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.",
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
    "associated documentation files, to deal in the Software without restriction.",
    "The above copyright notice and this permission notice shall be included in all copies or substantial "
    "portions of the Software.",
    "You may convey verbatim copies of the Program's source code as you receive it, in any medium, provided "
    "that you conspicuously and appropriately publish on each copy an appropriate copyright notice.",
    "This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even "
    "the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.",
    "Redistribution and use in source and binary forms, with or without modification, are permitted provided "
    "that the following conditions are met:",
    "Each contributor grants you a non-exclusive, worldwide, royalty-free patent license under the "
    "contributor's essential patent claims.",
    "For the purposes of this definition, \"control\" means the power, direct or indirect, to cause the "
    "direction or management of such entity.",
};

// The order of a list is its weighting, because Pick favours the front: moving a word changes how
// often it appears.
const char* const kLicenceWords[] = {
    "the",      "of",        "or",         "to",      "and",       "any",     "this",       "License",
    "Program",  "a",         "in",         "that",    "you",       "work",    "by",         "is",
    "for",      "such",      "Software",   "may",     "be",        "not",     "with",       "under",
    "copy",     "as",        "all",        "its",     "other",     "terms",   "source",     "code",
    "covered",  "provided",  "conditions", "rights",  "each",      "those",   "distribute", "modify",
    "version",  "object",    "form",       "notice",  "including", "without", "permission", "Contributor",
    "patent",   "warranty",  "liability",  "party",   "shall",     "must",    "derivative", "works",
    "licensee", "copyright", "holder",     "damages", "grant",     "law",     "applicable", "Library",
    "Document"};

// Licence texts: stock sentences that come back often, numbered sections
// and clauses of a legal vocabulary.
Bytes Licences(size_t size) {
  Random r{0x11CE11CEull};
  Bytes out;
  Lines lines{&out};
  uint32_t section = 0;
  while (out.size() < size) {
    if (r.Below(8) == 0) {
      // One heading in five starts over with the unnumbered title and section 0, so the next
      // numbered one is 1 again. Headings go to out directly, past lines; that works because End
      // has left column at 0.
      section = r.Below(5) == 0 ? 0 : section + 1;
      Put(&out, section == 0 ? "                    TERMS AND CONDITIONS\n\n"
                             : "  " + std::to_string(section) + ". " + r.Pick(kLicenceWords) + " " +
                                   r.Pick(kLicenceWords) + ".\n\n");
    }
    // A paragraph has one to four parts. Each is a stock sentence one time in three, otherwise a
    // clause of 7 to 26 words: the capitalised first and 6 to 25 more.
    for (uint32_t n = 1 + r.Below(4); n > 0; --n) {
      if (r.Below(3) == 0) {
        lines.Text(r.Pick(kLicenceSentences));
        continue;
      }
      std::string w = r.Pick(kLicenceWords);
      w[0] = static_cast<char>(w[0] >= 'a' && w[0] <= 'z' ? w[0] - 32 : w[0]);
      lines.Word(w);
      for (uint32_t k = 6 + r.Below(20); k > 0; --k)
        lines.Word(r.Pick(kLicenceWords) + std::string(k == 1 ? "." : r.Below(9) == 0 ? "," : ""));
    }
    lines.End();
  }
  // The loop overshoots by part of a paragraph, and the cut may fall inside a word. As size
  // decides only where to stop, a shorter result is the beginning of a longer one.
  out.resize(size);
  return out;
}

const char* const kHeaderWords[] = {"buf",  "len",   "flags",  "size",  "fd",   "type", "mode",  "count", "data",
                                    "ctx",  "index", "offset", "state", "next", "name", "value", "info",  "handle",
                                    "attr", "cpu",   "sock",   "addr",  "time", "mask", "id"};
const char* const kHeaderTypes[] = {"int",      "unsigned int",  "size_t",  "const char *", "void *",       "long",
                                    "uint32_t", "struct stat *", "ssize_t", "pid_t",        "unsigned long"};

// Joins one to three words, as in "buf_len_flags"; a word may repeat. It draws from the caller's
// generator, hence the pointer: a copy would hand out the same names again.
std::string Identifier(Random* r) {
  std::string s = r->Pick(kHeaderWords);
  for (uint32_t n = r->Below(3); n > 0; --n) s += std::string("_") + r->Pick(kHeaderWords);
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

// C headers: guards, macros with numbers, prototypes, structures and
// comments over a small vocabulary.
Bytes Headers(size_t size) {
  Random r{0x4EADE25ull};
  Bytes out;
  while (out.size() < size) {
    // Drawn once for each header and kept, because the closing #endif names the same guard as the
    // #ifndef.
    std::string guard = "_" + Upper(Identifier(&r)) + "_H";
    Put(&out, "/* Copyright (C) 1991-2024 Free Software Foundation, Inc.\n   This file is part of the library. */\n\n");
    Put(&out, "#ifndef " + guard + "\n#define " + guard + "\t1\n\n#include <features.h>\n\n");
    for (uint32_t n = 10 + r.Below(40); n > 0; --n) {
      // The six kinds are equally likely and drawn one by one, so an #ifdef and an #endif need not
      // pair up; the result has the look of C but need not compile.
      switch (r.Below(6)) {
        case 0:
          Put(&out, "#define " + Upper(Identifier(&r)) + "\t" +
                        (r.Below(2) ? "0x" + std::to_string(r.Below(4096)) : std::to_string(r.Below(256))) + "\n");
          break;
        case 1:
          Put(&out, "extern " + std::string(r.Pick(kHeaderTypes)) + " " + Identifier(&r) + " (" + r.Pick(kHeaderTypes) +
                        " __" + r.Pick(kHeaderWords) + ", " + r.Pick(kHeaderTypes) + " __" + r.Pick(kHeaderWords) +
                        ")\n     __THROW __nonnull ((1));\n");
          break;
        case 2: {
          Put(&out, "struct " + Identifier(&r) + "\n  {\n");
          for (uint32_t k = 2 + r.Below(6); k > 0; --k)
            Put(&out, "    " + std::string(r.Pick(kHeaderTypes)) + " " + Identifier(&r) + ";\t/* " +
                          r.Pick(kLicenceWords) + " " + r.Pick(kHeaderWords) + ".  */\n");
          Put(&out, "  };\n");
          break;
        }
        case 3:
          Put(&out, "/* Return the " + std::string(r.Pick(kHeaderWords)) + " of the " + r.Pick(kHeaderWords) + " in " +
                        r.Pick(kHeaderWords) + ".  */\n");
          break;
        case 4:
          Put(&out, "#ifdef __USE_" + Upper(r.Pick(kHeaderWords)) + "\n");
          break;
        default:
          Put(&out, "#endif\n\n");
          break;
      }
    }
    Put(&out, "\n#endif /* " + guard + " */\n");
  }
  out.resize(size);
  return out;
}

// Takes int so that character literals, computed values and bytes above 0x7F can stand in one
// brace list without a narrowing error. Only the low eight bits of each are kept.
void Emit(Bytes* out, std::initializer_list<int> bytes) {
  for (int b : bytes) out->push_back(static_cast<uint8_t>(b));
}
// Shifts put the lowest byte first whatever the host's own byte order: 0x1040 becomes 40 10 00 00.
void Emit32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Emit64(Bytes* out, uint64_t v) {
  Emit32(out, static_cast<uint32_t>(v));
  Emit32(out, static_cast<uint32_t>(v >> 32));
}
void Align(Bytes* out, size_t to) {
  while (out->size() % to) out->push_back(0);
}

// One small x86-64 program: its header, code as a compiler emits it
// (prologues, loads and stores by frame offsets, calls, padding), a string
// table and a symbol table of fixed-size records.
void Program(Bytes* out, Random* r) {
  // The header comes to 64 bytes: 24 here, three fields of 8, then 16. The Align after it fills
  // with zeros up to 4096, where the code begins.
  Emit(out, {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0x3E, 0, 1, 0, 0, 0});
  Emit64(out, 0x1040 + r->Below(4096));
  Emit64(out, 64);
  Emit64(out, 0x3000 + r->Below(65536));
  Emit(out, {0, 0, 0, 0, 64, 0, 56, 0, 13, 0, 64, 0, 30, 0, 29, 0});
  Align(out, 4096);
  std::vector<uint32_t> calls;
  // The targets are drawn once per program, so its functions call the same few places again and
  // again.
  for (int i = 0; i < 32; ++i) calls.push_back(r->Below(1u << 20));
  for (uint32_t f = 20 + r->Below(60); f > 0; --f) {
    Emit(out, {0xF3, 0x0F, 0x1E, 0xFA, 0x55, 0x48, 0x89, 0xE5});  // endbr64; push rbp; mov rbp, rsp
    if (r->Below(2)) Emit(out, {0x48, 0x83, 0xEC, 0x10 * static_cast<int>(1 + r->Below(4))});
    for (uint32_t n = 4 + r->Below(30); n > 0; --n) {
      // The offset is a negative signed byte: index 0 gives 0xF8, which is -8, and index 7 gives
      // 0xC0, which is -64. Slots near the frame pointer come up most. It is drawn in each round,
      // also for the cases that don't use it.
      int d = 0x100 - 8 * static_cast<int>(1 + r->Skewed(8));
      switch (r->Below(8)) {
        case 0:
          Emit(out, {0x48, 0x8B, 0x45, d});
          break;  // mov rax, [rbp-d]
        case 1:
          Emit(out, {0x48, 0x89, 0x7D, d});
          break;  // mov [rbp-d], rdi
        case 2:
          Emit(out, {0x8B, 0x45, d});
          break;  // mov eax, [rbp-d]
        case 3:
          Emit(out, {0xE8});
          // The operand is the target less the operand's own position in out, so calls to one
          // target differ in their bytes. The unsigned subtraction wraps for a target that lies
          // behind: 0x500 seen from 0x1001 gives 0xFFFFF4FF.
          Emit32(out, calls[r->Skewed(32)] - static_cast<uint32_t>(out->size()));
          break;
        case 4:
          Emit(out, {0x48, 0x89, 0xC7});
          break;  // mov rdi, rax
        case 5:
          // Compares a frame slot with a small constant and jumps if they differ. The distance is
          // drawn, so it need not land on the start of an instruction.
          Emit(out, {0x83, 0x7D, d, static_cast<int>(r->Below(16)), 0x75, static_cast<int>(r->Below(64))});
          break;
        case 6:
          Emit(out, {0x48, 0x8D, 0x05});
          Emit32(out, r->Below(1u << 16));
          break;  // lea rax, [rip+x]
        default:
          Emit(out, {0xB8});
          Emit32(out, r->Skewed(64));
          break;  // mov eax, imm
      }
    }
    Emit(out, {0xC9, 0xC3});  // leave; ret
    while (out->size() % 16) Emit(out, {0x90});
  }
  Align(out, 4096);
  std::vector<uint32_t> names;
  size_t strings = out->size();
  for (uint32_t n = 30 + r->Below(60); n > 0; --n) {
    // Kept as an offset from the start of the string table, so the first name is at 0; the symbol
    // records below refer to names by it.
    names.push_back(static_cast<uint32_t>(out->size() - strings));
    Put(out, std::string(r->Below(4) == 0 ? "__" : "") + Identifier(r) + (r->Below(3) == 0 ? "@GLIBC_2.2.5" : ""));
    out->push_back(0);
  }
  Align(out, 8);
  // Symbols lie end to end: each length is a multiple of 16 from 16 to 640, and a first one of 32
  // puts the second at 0x1120. A record takes 4 + 4 + 8 + 8 = 24 bytes.
  uint64_t address = 0x1100;
  for (uint32_t name : names) {
    Emit32(out, name);
    Emit(out, {0x12, 0, 16, 0});
    Emit64(out, address);
    uint64_t length = 16 + 16 * r->Below(40);
    Emit64(out, length);
    address += length;
  }
  // Leaves the next program to begin at a multiple of 4096 as well, which the alignments inside it
  // count on, since Align measures from the start of out.
  Align(out, 4096);
}

Bytes Programs(size_t size) {
  // One generator runs on through all the programs, so that they differ from each other.
  Random r{0xE1F0ull};
  Bytes out;
  while (out.size() < size) Program(&out, &r);
  out.resize(size);
  return out;
}

const char* const kManualWords[] = {"the",  "file",  "is",      "to",        "a",      "of",    "option",
                                    "and",  "be",    "if",      "in",        "output", "by",    "default",
                                    "this", "with",  "for",     "are",       "when",   "input", "not",
                                    "used", "given", "command", "directory", "each",   "name",  "line"};

// Manual page sources: the roff requests of a page, font escapes and
// options described in short paragraphs.
Bytes Manuals(size_t size) {
  Random r{0x3A2ull};
  Bytes out;
  auto prose = [&](uint32_t words) {
    Lines lines{&out};
    for (; words > 0; --words) {
      // One word in twelve is set bold and one is replaced by an italic name; the other ten stay
      // plain.
      uint32_t p = r.Below(12);
      std::string w = r.Pick(kManualWords);
      if (p == 0) w = "\\fB" + w + "\\fR";
      if (p == 1) w = "\\fI" + std::string(r.Pick(kHeaderWords)) + "\\fP";
      lines.Word(w + (words == 1 ? "." : ""));
    }
    // A roff request counts only at the start of a line, so the text must end with a newline. End
    // would add a blank line, which roff shows as vertical space.
    if (lines.column > 0) Put(&out, "\n");
  };
  while (out.size() < size) {
    std::string name = r.Pick(kHeaderWords);
    Put(&out, ".TH " + Upper(name) + " " + std::to_string(1 + r.Below(8)) + " \"2024-0" +
                  std::to_string(1 + r.Below(9)) + "\" \"GNU\" \"User Commands\"\n.SH NAME\n" + name + " \\- " +
                  r.Pick(kManualWords) + " " + r.Pick(kManualWords) + " " + r.Pick(kManualWords) +
                  "\n.SH SYNOPSIS\n.B " + name + "\n[\\fIOPTION\\fR]... [\\fIFILE\\fR]...\n.SH DESCRIPTION\n.PP\n");
    prose(20 + r.Below(40));
    for (uint32_t n = 4 + r.Below(16); n > 0; --n) {
      std::string option = r.Pick(kHeaderWords);
      // The short form is the first letter of the long one: "size" gives -s and --size, half the
      // time with an argument after it.
      Put(&out, ".TP\n\\fB\\-" + option.substr(0, 1) + "\\fR, \\fB\\-\\-" + option + "\\fR" +
                    (r.Below(2) ? "=\\fI" + Upper(r.Pick(kHeaderWords)) + "\\fR" : "") + "\n");
      prose(8 + r.Below(30));
    }
    Put(&out,
        ".SH \"SEE ALSO\"\n.BR " + std::string(r.Pick(kHeaderWords)) + " (1),\n.BR " + r.Pick(kHeaderWords) + " (5)\n");
  }
  out.resize(size);
  return out;
}

// Raw icons: 16, 32 and 48 pixels square, four bytes a pixel (blue,
// green, red, alpha), a shape of one colour shaded from its top left with
// a darker edge on a clear ground.
Bytes Icons(size_t size) {
  Random r{0x1C0ull};
  Bytes out;
  static const uint32_t kSides[] = {16, 32, 48};
  while (out.size() < size) {
    uint32_t side = kSides[r.Below(3)];
    // Keeps the top three bits of each channel, which leaves eight levels from 0 to 224.
    uint32_t colour = static_cast<uint32_t>(r.Next()) & 0xE0E0E0u;
    uint32_t inset = 1 + r.Below(side / 8);
    bool round = r.Below(2) != 0;
    for (uint32_t y = 0; y < side; ++y) {
      for (uint32_t x = 0; x < side; ++x) {
        // Distances are in half pixels from the centre, which makes them whole and symmetric: with
        // side 16, x runs from -15 to 15 in steps of 2. The radius is in the same unit, so inset 1
        // gives 14.
        int32_t dx = 2 * static_cast<int32_t>(x) + 1 - static_cast<int32_t>(side);
        int32_t dy = 2 * static_cast<int32_t>(y) + 1 - static_cast<int32_t>(side);
        int32_t radius = static_cast<int32_t>(side - 2 * inset);
        // Squares are compared, which avoids a root. The sum gives a disc, the larger of the two a
        // square. With radius 14, column 0 has 225 against 196 and stays clear, while column 1 has
        // 169 and can be inside.
        int32_t reach = round ? dx * dx + dy * dy : (dx * dx > dy * dy ? dx * dx : dy * dy);
        if (reach > radius * radius) {
          Emit(&out, {0, 0, 0, 0});
          continue;
        }
        // The radius is at least 12, so the difference is positive and its square keeps the order.
        bool edge = reach > (radius - 3) * (radius - 3);
        // Falls from 255 at the top left to no less than 146, at side 48: 255 - 62 - 47. The
        // unsigned subtraction therefore never wraps.
        uint32_t shade = 255 - 64 * y / side - 48 * x / side;
        uint8_t b = static_cast<uint8_t>((colour & 0xFF) * shade / 255 / (edge ? 2 : 1));
        uint8_t g = static_cast<uint8_t>((colour >> 8 & 0xFF) * shade / 255 / (edge ? 2 : 1));
        uint8_t red = static_cast<uint8_t>((colour >> 16 & 0xFF) * shade / 255 / (edge ? 2 : 1));
        // The outermost half pixel of the edge is half transparent: with radius 14, a disc's pixel
        // at 13 and 5 has 194, above 169, and gets 0x80.
        Emit(&out, {b, g, red, edge && reach > (radius - 1) * (radius - 1) ? 0x80 : 0xFF});
      }
    }
  }
  out.resize(size);
  return out;
}

}  // namespace

// Built on the first call and kept, so the reference stays valid until the program ends.
const std::vector<PackingKind>& PackingKinds() {
  static const std::vector<PackingKind> kinds = {
      {"licences", "licence texts", Licences},       {"headers", "C headers", Headers},
      {"programs", "x86-64 ELF programs", Programs}, {"manuals", "manual page sources", Manuals},
      {"icons", "raw icon pixels", Icons},
  };
  return kinds;
}

}  // namespace testing_support
