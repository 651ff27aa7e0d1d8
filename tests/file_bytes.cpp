#include "tests/file_bytes.h"

#include <fstream>
#include <iterator>

namespace testing_support {

pack::Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return pack::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const pack::Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

}  // namespace testing_support
