// Machines as instances: each keeps its own state, the binding decides which
// one the DOS services act on, and nothing of a machine outlives it.
#include "platform/host/host_machine.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos_services.h"
#include "tests/test_machine.h"

namespace {

TEST(HostMachine, TheServicesActOnTheBoundMachineAndBindingsNest) {
  std::string dir = testing_support::ScratchDir();
  host::Config cfg;
  cfg.drives = {{'C', dir}};
  cfg.start = "C:\\";
  host::Machine first, second;
  ASSERT_TRUE(first.Start(cfg, nullptr));
  ASSERT_TRUE(second.Start(cfg, nullptr));
  {
    host::Binding outer(first);
    WriteChar('1');
    void* block = Allocate(100);
    {
      host::Binding inner(second);
      WriteChar('2');
      second.faults.failCreate = {"F.TXT"};
      EXPECT_EQ(CreateFile("F.TXT", kAttributeArchive), -1);
    }
    // The outer binding is back.
    int16_t h = CreateFile("F.TXT", kAttributeArchive);
    EXPECT_GE(h, 0);
    EXPECT_EQ(first.files.OpenHandles(), 1);
    EXPECT_EQ(second.files.OpenHandles(), 0);
    EXPECT_EQ(first.heap.Outstanding(), 1);
    Free(block);
    EXPECT_EQ(first.heap.Outstanding(), 0);
  }
  // Each console writes at its own cursor.
  EXPECT_EQ(first.screen.CharAt(1, 1), '1');
  EXPECT_EQ(second.screen.CharAt(1, 1), '2');
  EXPECT_EQ(first.console.x, 2);
  EXPECT_EQ(second.console.x, 2);
  EXPECT_EQ(host::BoundOrNull(), nullptr);
}

// The heap is the bound machine's, as every DOS service is: the tools
// decode in memory of their own, so nothing may take it unbound.
TEST(HostMachineDeathTest, AllocateWithNoMachineBoundIsAFaultOfTheCaller) {
  ASSERT_EQ(host::BoundOrNull(), nullptr);
  EXPECT_DEATH(Allocate(16), "no machine bound");
}

TEST(HostMachine, AStartLeavesNothingOfTheRunBefore) {
  testing_support::InstallRig m =
      testing_support::MakeInstallRig(testing_support::Installer(pack::Payload()), "ESC\n");
  m.config.startAttribute = 0x1E;
  EXPECT_EQ(testing_support::RunInstaller(&m), 0);
  host::Machine& machine = *m.host;
  {
    host::Binding bound(machine);
    EXPECT_GE(CreateFile("C:\\OPEN.TXT", kAttributeArchive), 0);
    EXPECT_NE(Allocate(10), nullptr);
  }
  ASSERT_FALSE(machine.events.empty());
  ASSERT_TRUE(machine.Start(m.config, nullptr));
  EXPECT_EQ(machine.files.OpenHandles(), 0);
  EXPECT_EQ(machine.heap.Outstanding(), 0);
  EXPECT_TRUE(machine.events.empty());
  EXPECT_EQ(machine.polls, 0);
  EXPECT_EQ(machine.screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(machine.screen.AttrAt(1, 1), 0x1E);
}

}  // namespace

namespace {

// The disk faults a machine can show, as the DOS services report them: a
// write-protected drive refuses what would write and reads as before; a
// drive without its disk refuses everything as not ready; a failure of
// another kind is no disk fault.
TEST(HostMachine, WriteProtectedAndEmptyDrivesFailAsDiskFaults) {
  std::string c = testing_support::ScratchDir(), a1 = testing_support::ScratchDir();
  testing_support::WriteFile(c + "/OLD.TXT", testing_support::Bytes(5, 'x'));
  host::Config cfg;
  cfg.drives = {{'C', c}, {'A', a1}};
  cfg.disks = {{'A', {a1}}};
  cfg.start = "C:\\";
  cfg.writeProtected = {'C'};
  host::Machine machine;
  ASSERT_TRUE(machine.Start(cfg, nullptr));
  host::Binding bound(machine);
  EXPECT_EQ(CreateFile("NEW.TXT", kAttributeArchive), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kWriteProtected);
  EXPECT_EQ(MakeDir("C:\\SUB"), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kWriteProtected);
  EXPECT_EQ(DeleteFile("OLD.TXT"), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kWriteProtected);
  EXPECT_TRUE(testing_support::Exists(c + "/OLD.TXT"));
  int16_t old = OpenRead("OLD.TXT");
  EXPECT_GE(old, 0);
  Close(old);
  EXPECT_EQ(OpenRead("NONE.TXT"), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kNone);

  ASSERT_TRUE(machine.ChangeDisk('A', 0));
  EXPECT_EQ(OpenRead("A:\\INSTALL.002"), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kNotReady);
  EXPECT_EQ(ChangeDir("A:\\"), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kNotReady);
  EXPECT_EQ(CreateFile("A:\\X.TXT", kAttributeArchive), -1);
  EXPECT_EQ(LastDiskFault(), DiskFault::kNotReady);
}

}  // namespace
