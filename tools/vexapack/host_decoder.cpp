#include "tools/vexapack/host_decoder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "payload/lzw_decoder.h"
#include "platform/dos_services.h"
#include "platform/host/host_control.h"

namespace vexapack {

HostDecoder::HostDecoder(const std::vector<uint8_t>& ownFile) {
  const char* tmp = getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexapack-XXXXXX";
  if (!mkdtemp(&templ[0])) {
    error_ = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return;
  }
  dir_ = templ;
  path_ = dir_ + "/INSTALL.EXE";
  FILE* f = std::fopen(path_.c_str(), "wb");
  bool written = f && std::fwrite(ownFile.data(), 1, ownFile.size(), f) == ownFile.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    error_ = "cannot write the temporary file " + path_;
    return;
  }
  host::Config cfg;
  cfg.installerPath = path_;
  if (!host::Start(cfg, &error_)) return;
  handle_ = OpenRead("A:\\INSTALL.EXE");
  if (handle_ < 0) error_ = "cannot open the temporary file " + path_;
}

HostDecoder::~HostDecoder() {
  if (handle_ >= 0) Close(handle_);
  if (!path_.empty()) unlink(path_.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

bool HostDecoder::Ready(std::string* error) const {
  if (handle_ >= 0) return true;
  *error = error_;
  return false;
}

bool HostDecoder::Decode(size_t offset, int32_t size, std::vector<uint8_t>* out, size_t* end) {
  out->clear();
  *end = offset;
  if (handle_ < 0 || Seek(handle_, static_cast<int32_t>(offset), kSeekStart) < 0) return false;
  static uint8_t chunk[kLzwChunkSize];
  for (int32_t remaining = size; remaining > 0;) {
    uint16_t count = static_cast<uint16_t>(remaining < kLzwChunkSize ? remaining : kLzwChunkSize);
    if (DecodeBlock(handle_, chunk, count) != count) return false;
    out->insert(out->end(), chunk, chunk + count);
    remaining -= count;
    *end = static_cast<size_t>(Tell(handle_));
  }
  return true;
}

}  // namespace vexapack
