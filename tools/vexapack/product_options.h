// vexapack build's product texts: the options that fill the stub's block,
// with every check of what fits on the installer's screens.
#ifndef VEXA_TOOLS_VEXAPACK_PRODUCT_OPTIONS_H
#define VEXA_TOOLS_VEXAPACK_PRODUCT_OPTIONS_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "format/product_block.h"
#include "tools/vexapack/input_tree.h"

namespace vexapack {

// Each option that is set replaces the stub's text; unset ones keep it.
struct ProductOptions {
  std::optional<std::string> product, version, maker;  // UTF-8
  std::optional<std::string> noticeFile;               // UTF-8 text, 1 to 4 lines
  std::optional<std::string> configProgram;            // an 8.3 name, or "none"
  bool Any() const { return product || version || maker || noticeFile || configProgram; }
};

// How faults name the product texts' settings: the command line's
// options, or a product file's keys.
struct ProductTextNames {
  const char* product = "--product";
  const char* version = "--product-version";
  const char* maker = "--maker";
  const char* notice = "--notice";
  const char* configProgram = "--config-program";
};

// Fills the product texts block of the MZ program stub (read from
// stubPath) from options. With no option set the stub stays as it is.
// False with one line in error that begins with the name of the setting
// and names the limit it breaks (a text too long for its place, a
// character outside code page 437, a screen that would need more rows
// than the window has), or naming the stub when it holds no block.
bool FillProductTexts(const ProductOptions& options, const std::string& stubPath, std::vector<uint8_t>* stub,
                      std::string* error, const ProductTextNames& names = ProductTextNames());

// Checks texts as the installer will show them: the title bar, the rows of
// the welcome and directory screens. False with the fault in why, naming
// the setting that made it.
bool CheckProductTexts(const ProductTexts& texts, std::string* why, const ProductTextNames& names = ProductTextNames());

// The rules of vexapack build's other settings whose values can be wrong,
// one check for an option's value and a product file key's: the value as
// text (a number in decimal). False with why, which names no setting.
enum class BuildRule {
  kDate,        // YYYY-MM-DDTHH:MM:SS
  kJobs,        // 1 to 1024
  kDiskKb,      // a floppy size: 360, 720, 1200, 1440 or 2880
  kVolumeSize,  // bytes: digits, or digits and K or M, 1 to 2 GB
  kBytes,       // --reserve and --required-kb: 0 to 2147483647
};
bool CheckBuildValue(BuildRule rule, const std::string& value, std::string* why);

// The bytes of a --volume-size value that CheckBuildValue accepts.
int64_t VolumeSizeBytes(const std::string& value);

// vexapack build: the configuration program that the stub's block names,
// when the payload's top folder packs it, must be a program: an .EXE that
// begins with MZ or ZM. False with one line naming the file otherwise.
bool CheckConfigProgramFile(const std::vector<uint8_t>& stub, const InputTree& tree, std::string* error);

// The product's name and version as its screens name it ("VEXA 1.0"), in
// UTF-8; empty when the file carries no block.
std::string ProductTitle(const std::vector<uint8_t>& exe);
std::string ProductTitle(const ProductTexts& t);

// The warning for a stub whose block names a configuration program that
// is not among the files of tree's top folder, where the installer looks
// for it: its final screen would promise a program that never starts.
// Empty when there is nothing to say.
std::string ConfigProgramWarning(const InputTree& tree, const std::vector<uint8_t>& stub);

// The texts of an installer file's block for vexapack list.
void WriteProductTexts(const ProductTexts& t, std::FILE* out);

}  // namespace vexapack

#endif
