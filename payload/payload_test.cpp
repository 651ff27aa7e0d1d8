// Reading the payload: the lookup, the records and the installer file's position.
#include "payload/payload.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dos_services.h"
#include "tests/test_machine.h"

namespace {

using namespace testing_support;

// Opens the installer file built from payload on machine, started afresh.
PayloadReader Open(host::Machine& machine, const Bytes& installer, InstallHeader* header, LookupResult* result) {
  InstallRig m = MakeInstallRig(installer, "");
  EXPECT_TRUE(machine.Start(m.config, nullptr));
  PayloadReader own;
  *result = OpenPayload("A:\\INSTALL.EXE", &own, header);
  // The copy reads on where own stood: its offsets and file handle are copied, and the bytes read
  // ahead stay in the global gReaderWindow. A second Open would overwrite that window, so one
  // reader is used at a time.
  return own;
}

TEST(Payload, LookupLeavesThePositionBehindTheHeader) {
  BoundMachine bound;
  pack::Payload p;
  // Negative, so that a sign lost on the way through the header's bytes would show.
  p.requiredKb = -5;
  p.defaultDir = "D:\\PROGS\\VEXA";
  InstallHeader header;
  LookupResult ok;
  PayloadReader own = Open(bound.machine, Installer(p, StubExe(3, 40)), &header, &ok);
  EXPECT_EQ(ok, LookupResult::kFound);
  // The relocation table starts at 40 and its 3 entries take 12 bytes, so the payload starts at 52
  // and its first record at 140.
  EXPECT_EQ(ReaderStreamOffset(&own), 40 + 12 + 88);
  EXPECT_EQ(header.requiredKb, -5);
  EXPECT_STREQ(header.defaultDir, "D:\\PROGS\\VEXA");
}

TEST(Payload, DefaultDirWithoutNulIsCutAt79) {
  BoundMachine bound;
  pack::Payload p;
  Bytes installer = Installer(p);
  // The whole field is filled, its last byte too, so no NUL is left to end the string.
  std::fill_n(installer.begin() + 66 + kHeaderDefaultDir, kDefaultDirSize, 'X');
  InstallHeader header;
  LookupResult ok;
  Open(bound.machine, installer, &header, &ok);
  EXPECT_EQ(ok, LookupResult::kFound);
  EXPECT_EQ(std::string(header.defaultDir), std::string(79, 'X'));
}

TEST(Payload, RecordsAndTheTerminator) {
  BoundMachine bound;
  pack::Payload p;
  pack::PayloadFile big;
  big.name = "BIG.BIN";  // no data: the records only are read here
  p.files.push_back(big);
  pack::PayloadFile odd;
  odd.name = "ODD";
  odd.data = {1, 2, 3};
  odd.time = 0x5667;
  odd.date = 0x1D17;
  p.files.push_back(odd);
  pack::Layout layout;
  Bytes installer = Installer(p, &layout);
  // A size whose low half is 0 stands for a file, not the terminator.
  PutLe32(&installer[66 + layout.recordOffsets[0] + kRecordSizeField], 65536);
  // The kind comes back as it stands in the record, since no data is decoded here.
  installer[66 + layout.recordOffsets[1] + kRecordKind] = 0x80;
  InstallHeader header;
  LookupResult ok;
  PayloadReader own = Open(bound.machine, installer, &header, &ok);
  FileRecord r;
  ASSERT_EQ(ReadFileRecord(&own, &r), RecordResult::kFile);
  EXPECT_EQ(r.size, 65536);
  EXPECT_STREQ(r.name, "BIG.BIN");
  // Reading a record consumes its 22 bytes and none of its data. BIG.BIN has none in the
  // installer, whatever size was patched in, so ODD's record follows at 176.
  EXPECT_EQ(ReaderStreamOffset(&own), 66 + 88 + 22);
  ASSERT_EQ(ReadFileRecord(&own, &r), RecordResult::kFile);
  EXPECT_EQ(r.size, 3);
  EXPECT_EQ(r.kind, 0x80);
  EXPECT_EQ(r.time, 0x5667);
  EXPECT_EQ(r.date, 0x1D17);
  // ODD's data must be consumed first, or the next record would be read from the middle of it.
  ReaderTake(&own, 3);
  EXPECT_EQ(ReadFileRecord(&own, &r), RecordResult::kEnd);
}

}  // namespace
