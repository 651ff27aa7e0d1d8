// The reader of the installer file: what it hands out is the file's bytes in
// order, each read once, and a failed read is told apart from the file's
// end. Then every kind of installer, installed whole: the installer file is read
// at most once and never backwards.
#include "payload/payload_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "payload/file_copy.h"
#include "format/payload_format.h"
#include "platform/dos_services.h"
#include "platform/host/faults.h"
#include "platform/host/host_control.h"
#include "tests/test_machine.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Steps over a file of 50,000 bytes: fills that must carry a tail, takes,
// and skips within the window and past it.
TEST(PayloadReader, HandsOutTheFileInOrderAndReadsEachByteOnce) {
  Bytes file = Pattern(50000, 5);
  std::string dir;
  BoundMachine bound;
  PayloadReader r = ReaderOnBytes(bound.machine, file, &dir);
  struct Step {
    char op;  // 'f' fill, 't' take, 's' skip to
    int32_t n;
  } steps[] = {{'f', 28},    {'s', 100},   {'f', 88},    {'t', 88},    {'f', 22},   {'t', 16000},
               {'f', 22},    {'t', 22},    {'f', 16386}, {'t', 16386}, {'s', 40000}, {'f', 9000},
               {'t', 9000},  {'f', 1000},  {'t', 1000},  {'f', 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.op) + " " + std::to_string(s.n) + " at " + std::to_string(ReaderStreamOffset(&r)));
    if (s.op == 'f') {
      uint16_t want = static_cast<uint16_t>(s.n);
      int32_t left = static_cast<int32_t>(file.size()) - ReaderStreamOffset(&r);
      uint16_t got = ReaderFill(&r, want);
      EXPECT_EQ(got >= want, left >= want);
      if (left < want) {
        EXPECT_EQ(got, left);
      }
    } else if (s.op == 't') {
      ReaderTake(&r, static_cast<uint16_t>(s.n));
    } else {
      ReaderSkipTo(&r, s.n);
      EXPECT_EQ(ReaderStreamOffset(&r), s.n);
    }
    ASSERT_LE(static_cast<size_t>(ReaderStreamOffset(&r)) + ReaderAvailable(&r), file.size());
    EXPECT_TRUE(std::equal(ReaderData(&r), ReaderData(&r) + ReaderAvailable(&r),
                           file.begin() + ReaderStreamOffset(&r)));
  }
  EXPECT_FALSE(r.stream.failed);
  EXPECT_LE(bound.machine.files.readOnlyReads.bytes, static_cast<int64_t>(file.size()));
  for (const host::SeekRecord& s : bound.machine.files.readOnlySeeks) EXPECT_GE(s.target, s.from);
  CloseReader(&r);
}

// A read that fails leaves the position unknown: the stored copy says so,
// unlike a write that comes short, after which the reader stands behind
// the data.
TEST(PayloadReader, StoredCopyKeepsAFailedReadApartFromAShortWrite) {
  Bytes file = Pattern(40000, 6);
  struct Case {
    const char* name;
    long readBytesLeft, diskBytesLeft;
    CopyResult result;
    int32_t position;  // -1: not checked
  } cases[] = {
      {"whole", -1, -1, CopyResult::kComplete, 30000},
      {"a short write", -1, 1000, CopyResult::kIncomplete, 30000},
      {"the file ends first", -1, -1, CopyResult::kIncomplete, 40000},
      {"the first read fails", 0, -1, CopyResult::kLost, -1},
      {"a later read fails", 20000, -1, CopyResult::kLost, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir;
    BoundMachine bound;
    PayloadReader r = ReaderOnBytes(bound.machine, file, &dir);
    bound.machine.faults.readBytesLeft = c.readBytesLeft;
    bound.machine.faults.diskBytesLeft = c.diskBytesLeft;
    int16_t out = CreateFile("OUT.BIN", kAttributeArchive);
    int32_t size = c.position == 40000 ? 45000 : 30000;
    EXPECT_EQ(CopyStored(&r, out, size), c.result);
    if (c.position >= 0) {
      EXPECT_EQ(ReaderStreamOffset(&r), c.position);
    }
    EXPECT_EQ(r.stream.failed, c.result == CopyResult::kLost);
    Close(out);
    CloseReader(&r);
    Bytes written = ReadFile(dir + "/OUT.BIN");
    EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
  }
}

// The test stub with a relocation table of count entries: the payload then
// starts far behind the first window.
Bytes LongTableStub(uint16_t count) {
  Bytes stub = StubExe(count);
  PutLe16(&stub[kMzHeaderParagraphs], static_cast<uint16_t>((stub.size() - 32) / 16));
  return stub;
}

Bytes DemoFile(const std::string& name) { return ReadFile(std::string(VEXA_SOURCE_DIR) + "/examples/demo/" + name); }

// Installers of every shape, installed whole: the run reads its payload,
// no byte of its installer file twice, and never moves backwards in it (which
// Run checks for every run of the tests).
TEST(PayloadReader, EveryInstallerIsReadOnceForward) {
  struct Case {
    const char* name;
    std::vector<pack::PayloadFile> files;
    Bytes stub;
  } cases[] = {
      {"the demo, compressed",
       {DatedFile("MANUAL.TXT", DemoFile("MANUAL.TXT"), true), DatedFile("FAQ.TXT", DemoFile("FAQ.TXT"), true),
        DatedFile("NOISE.DAT", DemoFile("NOISE.DAT"), true), DatedFile("FONT.FNT", DemoFile("FONT.FNT"), true)},
       StubExe()},
      {"the demo, stored",
       {DatedFile("MANUAL.TXT", DemoFile("MANUAL.TXT")), DatedFile("SAMPLES.DAT", DemoFile("SAMPLES.DAT"))},
       StubExe()},
      {"blocks longer than the window", {DatedFile("RANDOM.BIN", Pattern(70000, 1), true)}, StubExe()},
      {"long runs", {DatedFile("ZEROS.BIN", Bytes(300000, 0), true)}, StubExe()},
      {"many small files, mixed",
       {DatedFile("A.TXT", Text(10, 1)), DatedFile("B.TXT", Text(5000, 2), true), DatedFile("C.TXT", Text(1, 3)),
        DatedFile("D.TXT", Text(16384, 4), true), DatedFile("E.TXT", Text(16386, 5)),
        DatedFile("F.TXT", Text(33000, 6), true), DatedFile("G.TXT", Text(7, 7), true)},
       StubExe()},
      {"a payload behind a long relocation table", {DatedFile("R.TXT", Text(40000, 8), true)}, LongTableStub(6000)},
      {"no files", {}, StubExe()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    pack::Payload payload;
    payload.files = c.files;
    Bytes installer = Installer(payload, c.stub);
    InstallRig m = MakeInstallRig(installer, "ENTER\nENTER\nENTER\nENTER\nENTER\nENTER\n", "C:\\VEXA");
    fs::create_directories(m.c + "/VEXA");
    EXPECT_EQ(testing_support::RunInstaller(&m), 0);
    for (const pack::PayloadFile& f : c.files) EXPECT_EQ(ReadFile(m.c + "/VEXA/" + f.name), f.data) << f.name;
    EXPECT_GE(m.host->files.readOnlyReads.bytes, static_cast<int64_t>(pack::EncodePayload(payload).size()));
    EXPECT_LE(m.host->files.readOnlyReads.bytes, static_cast<int64_t>(installer.size()));
  }
}

}  // namespace
