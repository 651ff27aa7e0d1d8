// The DOS stub's first instructions, read back from its linked image with
// binutils: everything up to the processor check runs on an 8086, and a
// processor older than the 386 gets the message and exit code 5. No
// emulator at hand runs an 8086 or a 286, so the check also runs on a small
// model of the three processors' FLAGS; the DOSBox tests run the 386 path
// for real.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dos/dos_engines.h"

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

std::string Elf() { return std::string(VEXA_BUILD_DIR) + "/platform/dos/VEXASTUB.elf"; }

std::map<std::string, unsigned long> Symbols() {
  std::map<std::string, unsigned long> symbols;
  std::istringstream lines(Output("nm " + Elf()));
  std::string address, kind, name;
  while (lines >> address >> kind >> name) symbols[name] = std::stoul(address, nullptr, 16);
  return symbols;
}

struct Instruction {
  unsigned long at;
  std::string bytes, text;  // "eb 10", "jmp    12 <begin>"
};

// The instructions of [from, to) as an 8086 would decode them.
std::vector<Instruction> Disassemble(unsigned long from, unsigned long to) {
  char range[64];
  std::snprintf(range, sizeof range, " --start-address=%lu --stop-address=%lu ", from, to);
  std::istringstream lines(Output("objdump -d -m i8086" + std::string(range) + Elf()));
  std::vector<Instruction> out;
  std::string line;
  while (std::getline(lines, line)) {
    // "      12:\t9c                   \tpushf"
    size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    size_t tab = line.find('\t', colon + 2);
    Instruction i{std::stoul(line.substr(0, colon), nullptr, 16),
                  line.substr(colon + 2, tab == std::string::npos ? std::string::npos : tab - colon - 2),
                  tab == std::string::npos ? "" : line.substr(tab + 1)};
    while (!i.bytes.empty() && i.bytes.back() == ' ') i.bytes.pop_back();
    out.push_back(i);
  }
  return out;
}

TEST(DosStart, EightySixInstructionsUpToTheProcessorCheck) {
  auto symbols = Symbols();
  ASSERT_TRUE(symbols.count("_start") && symbols.count("begin") && symbols.count("cpu_386"));
  // The jump over the layout table, then the check itself.
  std::vector<Instruction> code = Disassemble(symbols["_start"], symbols["_start"] + 2);
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].text.substr(0, 3), "jmp");
  EXPECT_NE(code[0].text.find("<begin>"), std::string::npos) << code[0].text;
  std::vector<Instruction> check = Disassemble(symbols["begin"], symbols["cpu_386"]);
  ASSERT_GE(check.size(), 10u);
  code.insert(code.end(), check.begin(), check.end());
  // The 8086's instructions that such a check needs; nothing of the 186
  // (push of an immediate, shifts by a count), the 286 or the 386 (32-bit
  // registers and operands, FS, GS, the 0Fh opcodes, near conditional jumps).
  const std::set<std::string> k8086 = {"pushf", "popf", "push", "pop", "and", "or", "test", "cmp",
                                      "je", "jne", "jmp", "mov", "int", "cld"};
  unsigned long next = symbols["begin"];
  for (const Instruction& i : code) {
    SCOPED_TRACE(i.bytes + "  " + i.text);
    std::string mnemonic = i.text.substr(0, i.text.find(' '));
    EXPECT_TRUE(k8086.count(mnemonic));
    for (const char* not8086 : {"%e", "%fs", "%gs", "data32", "addr32", "(bad)"})
      EXPECT_EQ(i.text.find(not8086), std::string::npos);
    for (const char* prefix : {"66", "67", "0f", "64", "65"}) EXPECT_NE(i.bytes.substr(0, 2), prefix);
    if (i.at >= symbols["begin"]) {
      EXPECT_EQ(i.at, next) << "a gap in the code";
      next = i.at + (i.bytes.size() + 1) / 3;
    }
  }
  EXPECT_EQ(next, symbols["cpu_386"]);
}

// The path for an older processor: DS:DX the message in the data segment,
// CX its length, INT 21h AH=40h to handle 2, then AX=4C05h.
TEST(DosStart, OlderProcessorGetsTheMessageAndExitCode5) {
  auto symbols = Symbols();
  std::vector<Instruction> path = Disassemble(symbols["too_old"], symbols["cpu_386"]);
  std::string all;
  std::map<std::string, unsigned long> immediate;
  for (const Instruction& i : path) {
    all += i.text + "\n";
    // "mov    $0x1e,%dx"
    size_t dollar = i.text.find('$'), comma = i.text.find(',');
    if (i.text.rfind("mov", 0) == 0 && dollar != std::string::npos && comma != std::string::npos)
      immediate[i.text.substr(comma + 1)] = std::stoul(i.text.substr(dollar + 1, comma - dollar - 1), nullptr, 16);
  }
  EXPECT_EQ(immediate["%ah"], 0x40u) << all;
  EXPECT_EQ(immediate["%bx"], 2u) << all;
  EXPECT_EQ(immediate["%ax"], 0x4C05u) << all;
  EXPECT_NE(all.find("mov    %ss,%ax\nmov    %ax,%ds"), std::string::npos) << all;
  const std::string message = "This install program needs an 80386 or later processor.\r\n";
  ASSERT_EQ(immediate["%cx"], message.size()) << all;
  dos_engines::Bytes stub = dos_engines::Stub();
  size_t at = 32 + symbols["__data_paragraph"] * 16 + immediate["%dx"];
  ASSERT_LE(at + message.size(), stub.size());
  EXPECT_EQ(std::string(stub.begin() + static_cast<long>(at), stub.begin() + static_cast<long>(at + message.size())), message);
}

}  // namespace

namespace {

// The stub's start-up run from its first byte on a model of each processor
// that differs only in what POPF does with FLAGS bits 12-15: an 8086 (or
// 80186) keeps them set, an 80286 in real mode keeps them clear, a 386 lets
// IOPL and NT (bits 12-14) be set. The model knows the few 8086
// instructions that the start-up may use before its check (any other stops
// it) and answers INT 21h AH=40h and AH=4Ch.
enum class Cpu { k8086, k80286, k80386 };

struct StartRun {
  bool reached386 = false;  // IP came to cpu_386
  int exitCode = -1;        // INT 21h AH=4Ch
  std::string written;      // INT 21h AH=40h to handle 2
  uint16_t flagsAt386 = 0, flagsAtStart = 0;
  size_t stackAt386 = 0;
  std::string fault;
};

StartRun RunStartUp(Cpu cpu, const dos_engines::Bytes& stub, unsigned long cpu386, unsigned long dataParagraph) {
  StartRun run;
  auto code = [&stub](uint32_t ip) { return 32 + ip < stub.size() ? stub[32 + ip] : 0; };
  auto word = [&code](uint32_t ip) { return static_cast<uint16_t>(code(ip) | code(ip + 1) << 8); };
  auto loadFlags = [cpu](uint16_t v) {
    uint16_t kept = static_cast<uint16_t>((v & 0x0FD5) | 0x0002);
    if (cpu == Cpu::k8086) kept |= 0xF000;
    if (cpu == Cpu::k80386) kept = static_cast<uint16_t>(kept | (v & 0x7000));
    return kept;
  };
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, ds = 0x1000, ss = 0x2000;
  uint16_t flags = loadFlags(0x0202);  // interrupts on, as DOS starts a program
  run.flagsAtStart = flags;
  std::vector<uint16_t> stack;
  auto setZero = [&flags](uint16_t result) { flags = static_cast<uint16_t>(result == 0 ? flags | 0x40 : flags & ~0x40); };
  uint32_t ip = 0;
  for (int steps = 0; steps < 200; ++steps) {
    if (ip == cpu386) {
      run.reached386 = true;
      run.flagsAt386 = flags;
      run.stackAt386 = stack.size();
      return run;
    }
    uint8_t op = code(ip);
    switch (op) {
      case 0xEB: ip += 2 + static_cast<int8_t>(code(ip + 1)); break;                       // jmp rel8
      case 0x74: ip += 2 + ((flags & 0x40) ? static_cast<int8_t>(code(ip + 1)) : 0); break;  // je
      case 0x75: ip += 2 + ((flags & 0x40) ? 0 : static_cast<int8_t>(code(ip + 1))); break;  // jne
      case 0x9C: stack.push_back(flags); ip += 1; break;                                    // pushf
      case 0x9D: flags = loadFlags(stack.back()); stack.pop_back(); ip += 1; break;         // popf
      case 0x50: stack.push_back(ax); ip += 1; break;                                       // push ax
      case 0x58: ax = stack.back(); stack.pop_back(); ip += 1; break;                       // pop ax
      case 0x25: ax &= word(ip + 1); setZero(ax); ip += 3; break;                           // and ax
      case 0x0D: ax |= word(ip + 1); setZero(ax); ip += 3; break;                           // or ax
      case 0xA9: setZero(ax & word(ip + 1)); ip += 3; break;                                // test ax
      case 0x3D: setZero(static_cast<uint16_t>(ax - word(ip + 1))); ip += 3; break;         // cmp ax
      case 0xB8: ax = word(ip + 1); ip += 3; break;
      case 0xBB: bx = word(ip + 1); ip += 3; break;
      case 0xB9: cx = word(ip + 1); ip += 3; break;
      case 0xBA: dx = word(ip + 1); ip += 3; break;
      case 0xB4: ax = static_cast<uint16_t>((ax & 0xFF) | code(ip + 1) << 8); ip += 2; break;  // mov ah
      case 0x8C:
        if (code(ip + 1) != 0xD0) return run.fault = "mov from a segment register other than SS", run;
        ax = ss;
        ip += 2;
        break;
      case 0x8E:
        if (code(ip + 1) != 0xD8) return run.fault = "mov to a segment register other than DS", run;
        ds = ax;
        ip += 2;
        break;
      case 0xCD:
        if (code(ip + 1) != 0x21) return run.fault = "an interrupt other than 21h", run;
        if (ax >> 8 == 0x4C) {
          run.exitCode = ax & 0xFF;
          return run;
        }
        if (ax >> 8 != 0x40 || bx != 2 || ds != ss) return run.fault = "a DOS call other than a write to handle 2 from the data segment", run;
        for (uint16_t i = 0; i < cx; ++i) {
          size_t at = 32 + dataParagraph * 16 + dx + i;
          if (at < stub.size()) run.written += static_cast<char>(stub[at]);
        }
        ip += 2;
        break;
      default: {
        char text[64];
        std::snprintf(text, sizeof text, "opcode %02Xh at %Xh", op, static_cast<unsigned>(ip));
        run.fault = text;
        return run;
      }
    }
  }
  run.fault = "no end after 200 instructions";
  return run;
}

TEST(DosStart, EachProcessorTakesItsPathFromTheFirstInstruction) {
  auto symbols = Symbols();
  dos_engines::Bytes stub = dos_engines::Stub();
  const std::string message = "This install program needs an 80386 or later processor.\r\n";
  for (Cpu cpu : {Cpu::k8086, Cpu::k80286, Cpu::k80386}) {
    SCOPED_TRACE(static_cast<int>(cpu));
    StartRun run = RunStartUp(cpu, stub, symbols["cpu_386"], symbols["__data_paragraph"]);
    EXPECT_EQ(run.fault, "");
    if (cpu == Cpu::k80386) {
      EXPECT_TRUE(run.reached386);
      EXPECT_EQ(run.written, "");
      // FLAGS and the stack as DOS gave them.
      EXPECT_EQ(run.flagsAt386, run.flagsAtStart);
      EXPECT_EQ(run.stackAt386, 0u);
    } else {
      EXPECT_FALSE(run.reached386);
      EXPECT_EQ(run.written, message);
      EXPECT_EQ(run.exitCode, 5);
    }
  }
}

}  // namespace
