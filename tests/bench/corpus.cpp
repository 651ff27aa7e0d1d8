#include "tests/bench/corpus.h"

#include <cmath>

#include "tests/split_mix.h"

namespace bench {
namespace {

// Draws from the fixed generator, the same on every platform.
struct Random {
  uint64_t state;
  uint64_t Next() { return testing_support::SplitMix64(&state); }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // Index into a list of n, the first ones far more often (Zipf-like).
  uint32_t Zipf(uint32_t n) {
    double u = static_cast<double>(Next() >> 11) / 9007199254740992.0;
    return static_cast<uint32_t>(std::pow(static_cast<double>(n), u)) - 1;
  }
};

void Put(std::vector<uint8_t>* out, const std::string& s) { out->insert(out->end(), s.begin(), s.end()); }

// Order matters: Zipf favours the front, so the commonest words stand first. An entry with a space
// in it is placed as one word and never split between lines.
const char* const kWords[] = {
    "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "he", "was", "for", "on", "are",
    "with", "as", "his", "they", "be", "at", "one", "have", "this", "from", "or", "had", "by", "not",
    "but", "what", "some", "we", "can", "out", "other", "were", "all", "there", "when", "up", "use",
    "your", "how", "said", "an", "each", "she", "which", "do", "their", "time", "if", "will", "way",
    "about", "many", "then", "them", "write", "would", "like", "so", "these", "her", "long", "make",
    "thing", "see", "him", "two", "has", "look", "more", "day", "could", "go", "come", "did", "number",
    "sound", "no", "most", "people", "my", "over", "know", "water", "than", "call", "first", "who",
    "may", "down", "side", "been", "now", "find", "any", "new", "work", "part", "take", "get", "place",
    "made", "live", "where", "after", "back", "little", "only", "round", "man", "year", "came", "show",
    "every", "good", "me", "give", "our", "under", "name", "very", "through", "just", "form",
    "sentence", "great", "think", "say", "help", "low", "line", "differ", "turn", "cause", "much",
    "mean", "before", "move", "right", "boy", "old", "too", "same", "tell", "does", "set", "three",
    "want", "air", "well", "also", "play", "small", "end", "put", "home", "read", "hand", "port",
    "large", "spell", "add", "even", "land", "here", "must", "big", "high", "such", "follow", "act",
    "why", "ask", "men", "change", "went", "light", "kind", "off", "need", "house", "picture", "try",
    "us", "again", "animal", "point", "mother", "world", "near", "build", "self", "earth", "father",
    "head", "stand", "own", "page", "should", "country", "found", "answer", "school", "grow", "study",
    "still", "learn", "plant", "cover", "food", "sun", "four", "between", "state", "keep", "eye",
    "never", "last", "let", "thought", "city", "tree", "cross", "farm", "hard", "start", "might",
    "story", "saw", "far", "sea", "draw", "left", "late", "run", "while", "press", "close", "night",
    "real", "life", "few", "north", "memory", "driver", "sound card", "install", "directory", "disk",
    "program", "screen", "keyboard", "setup", "configuration", "drive", "file", "files", "system"};
const uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

std::vector<uint8_t> Prose(size_t size, Random* r) {
  std::vector<uint8_t> out;
  size_t column = 0;
  bool capital = true;
  while (out.size() < size) {
    std::string w = kWords[r->Zipf(kWordCount)];
    // Changes the copy, not the table; the comparison yields 0 or 1, so only a lower-case letter
    // moves by 32.
    if (capital) w[0] = static_cast<char>(w[0] - 32 * (w[0] >= 'a' && w[0] <= 'z'));
    capital = false;
    // One draw settles both marks, so a word gets a full stop (7%), a comma (5%) or nothing.
    uint32_t p = r->Below(100);
    if (p < 7) {
      w += ".";
      capital = true;
    } else if (p < 12) {
      w += ",";
    }
    // w already carries its punctuation, and the 1 allows for a space. At column 60 a word of 11
    // characters still fits (72), one of 12 starts a new line.
    if (column + w.size() + 1 > 72) {
      Put(&out, capital && r->Below(6) == 0 ? "\r\n\r\n" : "\r\n");
      column = 0;
    } else if (column > 0) {
      Put(&out, capital ? "  " : " ");
      column += capital ? 2 : 1;
    }
    Put(&out, w);
    column += w.size();
  }
  out.resize(size);
  return out;
}

const char* const kNames[] = {"count", "index", "buffer", "length", "offset", "handle", "result",
                              "entry", "table", "next", "size", "flags", "value", "state", "drive",
                              "record", "name", "width", "limit", "code", "block", "window"};
const char* const kTypes[] = {"int", "unsigned", "char *", "struct entry *", "long", "uint16_t",
                              "const char *", "size_t"};
const char* const kCalls[] = {"memcpy", "strlen", "printf", "read_block", "write_record",
                              "lookup_entry", "free_table", "check_drive", "open_file"};

// The 22 here is the length of kNames and must change with it, as must the 8 for kTypes and the 9
// for kCalls below.
std::string Ident(Random* r) {
  std::string s = kNames[r->Zipf(22)];
  if (r->Below(3) == 0) s += std::string("_") + kNames[r->Below(22)];
  return s;
}

std::string Statement(Random* r, const std::string& indent) {
  // Both names are drawn before the choice, even for the forms that use only a.
  std::string a = Ident(r), b = Ident(r);
  switch (r->Below(9)) {
    case 0: return indent + a + " = " + b + " + " + std::to_string(r->Zipf(300)) + ";\n";
    case 1: return indent + a + "->" + b + " = " + Ident(r) + "[" + Ident(r) + "];\n";
    case 2: return indent + "if (" + a + " == NULL)\n" + indent + "    return -1;\n";
    case 3: return indent + kCalls[r->Zipf(9)] + "(" + a + ", " + b + ", sizeof(" + Ident(r) + "));\n";
    case 4: return indent + "/* " + kWords[r->Zipf(kWordCount)] + " the " + a + " of " + b + " */\n";
    case 5: return indent + a + " += " + b + " & 0x" + "0F" + ";\n";
    case 6: return indent + "for (i = 0; i < " + a + "; i++)\n" + indent + "    " + b + "[i] = 0;\n";
    case 7: return indent + "if (" + a + " > " + b + ") {\n" + indent + "    " + a + " = " + b + ";\n" +
                   indent + "}\n";
    default: return indent + "return " + a + ";\n";
  }
}

// The include lines go in before the size test, so a very small size cuts into them.
std::vector<uint8_t> CSource(size_t size, Random* r) {
  std::vector<uint8_t> out;
  Put(&out, "#include <stdio.h>\n#include <string.h>\n\n");
  while (out.size() < size) {
    std::string f = "static " + std::string(kTypes[r->Zipf(8)]) + " " + Ident(r) + "_" + Ident(r) + "(" +
                    kTypes[r->Zipf(8)] + " " + Ident(r) + ", int " + Ident(r) + ")\n{\n";
    f += "    int i, " + Ident(r) + " = 0;\n\n";
    for (uint32_t n = 3 + r->Below(10); n > 0; --n) f += Statement(r, "    ");
    f += "    return 0;\n}\n\n";
    Put(&out, f);
  }
  out.resize(size);
  return out;
}

// Real-mode code as a small-model compiler emits it: prologues, loads and
// stores relative to BP, calls to a set of near functions, short jumps.
std::vector<uint8_t> X86Code(size_t size, Random* r) {
  std::vector<uint8_t> out;
  std::vector<uint16_t> targets;
  // A fixed set of call operands, so the same byte pairs come back throughout the code.
  for (int i = 0; i < 40; ++i) targets.push_back(static_cast<uint16_t>(r->Next()));
  auto emit = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  };
  // Negative even offsets as a single byte: index 0 gives 0xFE, which is -2, and index 3 gives
  // 0xF8, which is -8.
  auto disp = [&]() { return 0x100 - 2 * (1 + static_cast<int>(r->Zipf(16))); };
  while (out.size() < size) {
    emit({0x55, 0x8B, 0xEC});  // push bp; mov bp, sp
    // sub sp, 2 to 16 in about half of the functions: an even number of bytes for locals.
    if (r->Below(2)) emit({0x83, 0xEC, 2 * (1 + static_cast<int>(r->Below(8)))});
    emit({0x56, 0x57});  // push si; push di
    for (uint32_t n = 4 + r->Below(24); n > 0; --n) {
      // Drawn for each instruction, although only the call uses it.
      uint16_t t = targets[r->Zipf(40)];
      switch (r->Below(12)) {
        case 0: emit({0x8B, 0x46, disp()}); break;                 // mov ax, [bp-d]
        case 1: emit({0x89, 0x46, disp()}); break;                 // mov [bp-d], ax
        // Offsets 4, 6 or 8: the saved BP and the near return address take up the first four
        // bytes.
        case 2: emit({0x8B, 0x5E, 4 + 2 * static_cast<int>(r->Below(3))}); break;  // mov bx, [bp+a]
        case 3: emit({0x50, 0xE8, t & 0xFF, t >> 8, 0x83, 0xC4, 0x02}); break;  // push; call; add sp
        // A braced list is evaluated left to right, so the three draws keep their order. The
        // opcode runs from 0x74 to 0x77: je, jne, jbe, ja.
        case 4: emit({0x3D, static_cast<int>(r->Zipf(64)), 0x00, 0x74 + static_cast<int>(r->Below(4)),
                      static_cast<int>(r->Below(40))});
          break;                                                    // cmp ax, imm; jcc
        // mov ax, imm with the low byte first; the high byte is 0 in half of the draws, which
        // keeps most constants small.
        case 5: emit({0xB8, static_cast<int>(r->Zipf(256)), static_cast<int>(r->Zipf(4))}); break;
        case 6: emit({0x8B, 0x07}); break;                          // mov ax, [bx]
        case 7: emit({0x26, 0x8A, 0x04, 0x46}); break;              // mov al, es:[si]; inc si
        case 8: emit({0xB4, static_cast<int>(0x3C + r->Below(8)), 0xCD, 0x21}); break;  // int 21h
        case 9: emit({0x33, 0xC0}); break;                          // xor ax, ax
        case 10: emit({0xEB, static_cast<int>(r->Below(60))}); break;  // jmp short
        // mov si, reg: the low three bits of the second byte select the source register.
        default: emit({0x8B, 0xF0 + static_cast<int>(r->Below(8))}); break;
      }
    }
    emit({0x5F, 0x5E, 0x8B, 0xE5, 0x5D, 0xC3});  // pop di; pop si; mov sp, bp; pop bp; ret
  }
  out.resize(size);
  return out;
}

// Runs of four symbols, as in screen or bitmap data.
std::vector<uint8_t> Runs(size_t size, Random* r) {
  static const uint8_t kSymbols[] = {0x00, 0xFF, 0xB0, 0x1E};
  std::vector<uint8_t> out;
  while (out.size() < size) {
    uint8_t s = kSymbols[r->Zipf(4)];
    // The length comes to the whole part of 64^u, so half of the runs are shorter than 8.
    // Neighbouring runs may draw the same symbol and merge into a longer one.
    for (uint32_t n = 1 + r->Zipf(64); n > 0; --n) out.push_back(s);
  }
  out.resize(size);
  return out;
}

// Takes one draw per byte and keeps its top eight bits; the length is exact from the start, so
// nothing is cut.
std::vector<uint8_t> RandomBytes(size_t size, Random* r) {
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(r->Next() >> 56);
  return out;
}

}  // namespace

std::vector<CorpusFile> MakeCorpus(size_t size) {
  // The fixed seed makes the sequence repeatable. Another size leaves the shared bytes of TEXT as
  // they were but changes the files after it, since they start from a different state.
  Random r{20240601};
  std::vector<CorpusFile> files;
  files.push_back({"TEXT", "English-like prose", Prose(size, &r)});
  files.push_back({"CSRC", "C source", CSource(size, &r)});
  files.push_back({"X86", "16-bit x86 code", X86Code(size, &r)});
  files.push_back({"RUNS", "runs of four symbols", Runs(size, &r)});
  files.push_back({"RANDOM", "random bytes", RandomBytes(size, &r)});
  return files;
}

}  // namespace bench
