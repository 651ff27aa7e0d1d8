// Large products as volume sets in one folder: 64 MB of files, one of them
// 40 MB and 2,000 of them small, and a file of 300 MB, installed by the
// host engine, and a set of 8 MB installed in DOSBox. Built with --fast so that CI on two cores
// keeps up; the default parse makes the same kind of blocks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/dos/dos_engines.h"
#include "tests/tool_process.h"

namespace {

using namespace dos_engines;
namespace fs = std::filesystem;
using testing_support::WriteFile;

// A product of text blocks, random bytes and many small files, about mb
// megabytes, the largest file bigMb of them.
std::string MakeProduct(const std::string& dir, size_t mb, size_t bigMb, int smallFiles) {
  std::string product = dir + "/product";
  fs::create_directories(product + "/MANY");
  Bytes text = testing_support::Text(1 << 20, 3);
  Bytes big;
  for (size_t i = 0; i < bigMb; ++i) {
    big.insert(big.end(), text.begin(), text.end());
    big[big.size() - 1 - i] = static_cast<uint8_t>(i);  // no two megabytes alike
  }
  WriteFile(product + "/BIG.DAT", big);
  size_t rest = mb - bigMb;
  WriteFile(product + "/NOISE.BIN", testing_support::Pattern(rest / 2 << 20, 5));
  WriteFile(product + "/TEXT.TXT", testing_support::Text((rest - rest / 2) << 20, 6));
  for (int i = 0; i < smallFiles; ++i)
    WriteFile(product + "/MANY/F" + std::to_string(i) + ".TXT", testing_support::Text(100 + i % 900, i));
  return product;
}

// The product built as a set of volumes of volumeSize in one folder (at
// least three volumes), and the scene that installs it from there.
Scene SetScene(const std::string& dir, const std::string& product, const char* volumeSize) {
  std::string folder = dir + "/set";
  fs::create_directories(folder);
  testing_support::ProcessResult built = testing_support::Vexapack(
      {"build", "--fast", "--config-program", "none", "--volume-size", volumeSize, "-o", folder + "/INSTALL.EXE",
       product});
  EXPECT_EQ(built.code, 0) << built.err;
  EXPECT_TRUE(fs::exists(folder + "/INSTALL.003"));
  Scene scene;
  scene.keys = "ENTER\nENTER\nENTER\nESC\n";
  scene.disks['A'] = {folder};
  return scene;
}

TEST(LargeSet, SixtyFourMegabytesAndTwoThousandFilesInstallOnTheHostEngine) {
  std::string dir = testing_support::ScratchDir();
  std::string product = MakeProduct(dir, 64, 40, 2000);
  Scene scene = SetScene(dir, product, "8M");
  // The drive reports DOS's largest figure: no warning for 64 MB.
  scene.diskFree['C'] = DiskSpace{64, 65535, 512, 65535};
  Outcome o = RunHost(scene);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(testing_support::Tree(o.c + "/VEXA") == testing_support::Tree(product));
}

// One file of 300 MB (of zeros, so that its blocks are few) installs
// whole, in the memory of any other.
TEST(LargeSet, AFileOfThreeHundredMegabytesInstallsWhole) {
  std::string dir = testing_support::ScratchDir();
  std::string product = dir + "/product";
  fs::create_directories(product);
  WriteFile(product + "/ZEROS.DAT", Bytes(9, 0));
  ASSERT_EQ(truncate((product + "/ZEROS.DAT").c_str(), 300000000), 0);
  WriteFile(product + "/README.TXT", testing_support::Text(5000, 1));
  Outcome o = RunHost(SetScene(dir, product, "1M"));
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(fs::file_size(o.c + "/VEXA/ZEROS.DAT"), 300000000u);
  std::FILE* f = std::fopen((o.c + "/VEXA/ZEROS.DAT").c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<uint8_t> piece(1 << 20);
  bool zeros = true;
  for (size_t n; (n = std::fread(piece.data(), 1, piece.size(), f)) > 0;)
    zeros = zeros && std::all_of(piece.begin(), piece.begin() + static_cast<long>(n), [](uint8_t b) { return b == 0; });
  std::fclose(f);
  EXPECT_TRUE(zeros);
  EXPECT_EQ(testing_support::ReadFile(o.c + "/VEXA/README.TXT"), testing_support::Text(5000, 1));
}

TEST(LargeSet, EightMegabytesInstallInDosbox) {
  if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed";
  std::string dir = testing_support::ScratchDir();
  std::string product = MakeProduct(dir, 8, 5, 20);
  Outcome o = RunDosbox(SetScene(dir, product, "1M"));
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(testing_support::Tree(o.c + "/VEXA") == testing_support::Tree(product));
}

}  // namespace
