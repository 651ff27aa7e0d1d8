#include "platform/host/product_block.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "payload/payload_format.h"

namespace host {
namespace {

// Kept apart from the block so that the installer's own image holds the
// signature once, in the block.
const char kSignature[kProductSignatureSize] = {'V', 'X', 'P', 'T', 'E', 'X', 'T', '1'};

}  // namespace

ProductTexts DefaultProductTexts() {
  // Taken before any run changes the block.
  static const ProductTexts defaults = gProductTexts;
  return defaults;
}

std::vector<size_t> FindProductBlocks(const std::vector<uint8_t>& exe) {
  std::vector<size_t> found;
  if (exe.size() < kMzHeaderSize || !IsMzSignature(exe.data())) return found;
  size_t image = ReadMzLayout(exe.data()).headerBytes;
  for (size_t at = image; at + kProductTextsSize <= exe.size(); ++at)
    if (std::memcmp(&exe[at], kSignature, kProductSignatureSize) == 0) found.push_back(at);
  return found;
}

ProductTexts ProductTextsOf(const std::vector<uint8_t>& exe) {
  ProductTexts texts = DefaultProductTexts();
  std::vector<size_t> blocks = FindProductBlocks(exe);
  if (!blocks.empty()) std::memcpy(&texts, &exe[blocks[0]], kProductTextsSize);
  return texts;
}

void LoadProductTexts(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> exe;
  if (file) exe.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  gProductTexts = ProductTextsOf(exe);
}

}  // namespace host
