/*
 * Makes what the installer tests run on, from scratch folders and repeatable file contents to
 * whole installers. A stub and an encoded payload are joined into an installer, MakeInstallRig
 * puts it in one folder with drive C in another, and RunInstaller starts the host on the rig's
 * config and checks how the installer file was read. Changes to the config must therefore come
 * before RunInstaller. A failed EXPECT_TRUE marks the test as failed but lets the helper go on.
 */
#include "tests/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host_common/os/os.h"
#include "pack/mz_header.h"
#include "platform/host/key_script.h"
#include "platform/host/program_texts.h"

namespace testing_support {
namespace {

struct ScratchRoot {
  std::string path;
  ScratchRoot() {
    // With / between its names on every host, so that tests can join and
    // quote paths as text (in a product file, in an expected message).
    path = std::filesystem::u8path(os::TempFolder()).generic_u8string() + "/vexa-test-XXXXXX";
    if (!os::MakeTempFolder(&path)) path.clear();
  }
  ~ScratchRoot() {
    // The form with an error code doesn't throw, as a destructor must not.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::u8path(path), ec);
  }
};

}  // namespace

std::string ScratchDir() {
  // Made on the first call and destroyed at program exit, which removes the folders of all tests
  // together. The counter gives each call a folder of its own.
  static ScratchRoot root;
  static int counter = 0;
  std::string dir = root.path + "/" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir;
}

PayloadReader ReaderOnBytes(host::Machine& machine, const Bytes& bytes, std::string* dir) {
  *dir = ScratchDir();
  WriteFile(*dir + "/INSTALL.BIN", bytes);
  host::Config cfg;
  cfg.drives['C'] = *dir;
  cfg.start = "C:\\";
  std::string error;
  // The reader opens a DOS path, so the file must be written and drive C bound to its folder
  // before OpenReader. The caller gets the reader still open.
  EXPECT_TRUE(machine.Start(cfg, &error)) << error;
  PayloadReader reader;
  EXPECT_TRUE(OpenReader(&reader, "C:\\INSTALL.BIN"));
  return reader;
}

bool Exists(const std::string& path) {
  os::FileInfo info;
  return os::Info(path, &info);
}

Bytes StubExe(uint16_t relocationCount, uint16_t relocationOffset) {
  size_t tableEnd = relocationOffset + 4u * relocationCount;
  // The header covers at least the 28 bytes of fixed fields and is rounded up to paragraphs of 16,
  // the unit of its size field: two relocations at offset 28 end at 36, which gives 48.
  size_t header = ((tableEnd < 28 ? 28 : tableEnd) + 15) / 16 * 16;
  Bytes exe(header, 0);
  exe[0] = 'M';
  exe[1] = 'Z';
  exe[6] = static_cast<uint8_t>(relocationCount);
  exe[7] = static_cast<uint8_t>(relocationCount >> 8);
  exe[8] = static_cast<uint8_t>(header / 16);
  exe[24] = static_cast<uint8_t>(relocationOffset);
  exe[25] = static_cast<uint8_t>(relocationOffset >> 8);
  for (size_t i = relocationOffset; i < tableEnd; ++i) exe[i] = static_cast<uint8_t>(0xA0 + i);
  for (int i = 0; i < 32; ++i) exe.push_back(static_cast<uint8_t>(0xC0 + i));
  size_t total = exe.size();
  exe[2] = static_cast<uint8_t>(total % 512);
  exe[4] = static_cast<uint8_t>((total + 511) / 512);
  return exe;
}

Bytes StubWithTexts() {
  Bytes exe = StubExe();
  ProductTexts texts = host::DefaultProductTexts();
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&texts);
  // The block goes 16 bytes before the end, so stub bytes lie on both sides of it. The file has
  // grown, hence the size fields are set again below.
  exe.insert(exe.end() - 16, block, block + kProductTextsSize);
  size_t total = exe.size();
  // MZ holds the size as the bytes in the last 512-byte page and the number of pages: 1000 bytes
  // give 488, split into 0xE8 and 0x01, and 2 pages. A remainder of 0 stands for a full last page.
  exe[2] = static_cast<uint8_t>(total % 512);
  exe[3] = static_cast<uint8_t>(total % 512 >> 8);
  exe[4] = static_cast<uint8_t>((total + 511) / 512);
  return exe;
}

Bytes Pattern(size_t size, uint32_t seed) {
  Bytes out(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the byte is taken from
    // higher up.
    out[i] = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

Bytes Random(size_t size, uint32_t seed) {
  Bytes b(size);
  // The 1 matters for seed 0: a state of zero would stay zero through the shifts below, and so
  // would every byte.
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<uint8_t>(x >> 24);
  }
  return b;
}

Bytes Text(size_t size, uint32_t seed) {
  static const char* words[] = {"the ", "install ", "VEXA ", "driver ", "sound ", "card ",
                                "of ",  "memory ", "and ", "to ",     "setup\r\n", "disk "};
  Bytes out;
  uint32_t x = seed + 7;
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    // The 12 is the number of words in the table and has to change with it.
    const char* w = words[(x >> 16) % 12];
    for (const char* p = w; *p && out.size() < size; ++p) out.push_back(static_cast<uint8_t>(*p));
  }
  return out;
}

pack::PayloadFile DatedFile(const std::string& name, Bytes data, bool compress) {
  pack::PayloadFile f;
  f.name = name;
  f.data = std::move(data);
  f.compress = compress;
  f.time = 0x5667;
  f.date = 0x1D17;
  return f;
}

pack::PayloadFile FolderRecord(const std::string& path) {
  pack::PayloadFile f;
  f.folder = true;
  // A folder's path travels as the record's data; name is left unset.
  f.data.assign(path.begin(), path.end());
  return f;
}

Bytes Installer(const pack::Payload& payload, const Bytes& stub) {
  pack::Layout layout;
  return Installer(payload, &layout, stub);
}

Bytes Installer(const pack::Payload& payload, pack::Layout* layout, const Bytes& stub) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(pack::WidenMzHeader(stub, pack::EncodePayload(payload, layout), &out, &error)) << error;
  return out;
}

bool CutPatternSet(size_t fileBytes, uint64_t volumeSize, std::vector<pack::CutVolume>* volumes, std::string* error) {
  pack::Payload p;
  p.checksums = true;
  // Each file has its own seed, so the four differ in content. Files of 200000 bytes cut at 300000
  // make three volumes.
  for (uint32_t i = 0; i < 4; ++i) p.files.push_back(DatedFile("F" + std::to_string(i) + ".BIN", Pattern(fileBytes, i)));
  pack::Layout layout;
  Bytes encoded = pack::EncodePayload(p, &layout);
  pack::CutRule rule;
  rule.volumeSize = volumeSize;
  return pack::CutIntoVolumes(StubExe(), encoded, layout, rule, "INSTALL", volumes, error);
}

InstallRig MakeInstallRig(const Bytes& installer, const std::string& keys, const std::string& start) {
  InstallRig m;
  m.dir = ScratchDir();
  m.a = m.dir + "/a";
  m.c = m.dir + "/c";
  std::filesystem::create_directories(m.a);
  std::filesystem::create_directories(m.c);
  m.installerPath = m.a + "/INSTALL.EXE";
  WriteFile(m.installerPath, installer);
  m.config.installerPath = m.installerPath;
  m.config.drives['C'] = m.c;
  m.config.start = start;
  std::string error;
  EXPECT_TRUE(host::ParseKeyScript(keys, &m.config.keys, &error)) << error;
  return m;
}

int RunInstaller(InstallRig* m, const std::vector<std::string>& args) {
  std::string error;
  EXPECT_TRUE(m->host->Start(m->config, &error)) << error;
  int code = m->host->Run(args);
  // Every run reads its installer file once, strictly forward; beside it only the
  // first two bytes of the configuration program, which tell an .EXE.
  std::error_code ec;
  auto size = std::filesystem::file_size(m->installerPath, ec);
  // Without a size there is no limit to compare with, so the byte check is left out; the seek
  // check still runs.
  if (!ec) {
    EXPECT_LE(m->host->files.readOnlyReads.bytes, static_cast<int64_t>(size) + 2) << "installer file bytes read twice";
  }
  for (const host::SeekRecord& s : m->host->files.readOnlySeeks)
    EXPECT_GE(s.target, s.from) << "installer file read backwards";
  return code;
}

std::string NestedFolderPath(const std::string& first, int count, const std::string& last) {
  std::string path = first;
  // Each round adds nine characters, which lets a test set the length of a path: "C:" with count 2
  // and last "X" gives C:\ABCDEFGH\ABCDEFGH\X.
  for (int i = 0; i < count; ++i) path += "\\ABCDEFGH";
  return last.empty() ? path : path + "\\" + last;
}

std::string WindowRow(const InstallRig& m, int row) {
  // Window rows count from screen row 5, so row 1 is screen row 6. Trailing blanks are cut so that
  // tests compare text alone.
  std::string s = m.host->screen.RowText(5 + row, 16, 65);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> WindowAtDone(InstallRig* m, const std::string& keys, int* code) {
  std::vector<std::string> rows;
  // The rows are read during the run, at a pause of exactly 250 ms. Each such pause adds 15 rows,
  // and without one the result is empty.
  m->host->hooks.onPause = [&](uint16_t ms) {
    if (ms != 250) return;
    for (int r = 1; r <= 15; ++r) rows.push_back(WindowRow(*m, r));
  };
  m->config.keys.clear();
  std::string error;
  host::ParseKeyScript(keys, &m->config.keys, &error);
  int exit = RunInstaller(m);
  // The hook refers to the local rows and must be gone before this function returns.
  m->host->hooks.onPause = nullptr;
  if (code) *code = exit;
  return rows;
}

}  // namespace testing_support
