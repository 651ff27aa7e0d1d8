/*
 * Moves whole files between disk and memory in binary mode, and flattens a folder into a sorted
 * map that tests can compare in one step.
 */
#include "tests/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

pack::Bytes ReadFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  // The extra parentheses keep this from parsing as a function declaration.
  return pack::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const pack::Bytes& data) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(folder))) {
    // The generic form separates with "/" on every host, so expected keys such as "VEXA/SUB/"
    // match.
    std::string rel = fs::relative(entry.path(), fs::u8path(folder)).generic_u8string();
    if (entry.is_directory()) {
      // The slash keeps an empty folder distinct from an empty file.
      tree[rel + "/"] = "";
    } else {
      pack::Bytes b = ReadFile(entry.path().u8string());
      tree[rel] = std::string(b.begin(), b.end());
    }
  }
  return tree;
}

}  // namespace testing_support
