// The DOS stub's first instructions, read back from its linked image with
// binutils: everything up to the processor check runs on an 8086, and a
// processor older than the 386 gets the message and exit code 5. (No
// emulator at hand runs an 8086 or a 286; the DOSBox tests run the 386 path.)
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
