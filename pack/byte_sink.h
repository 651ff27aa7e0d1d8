// Where a payload or a volume is written front to back: memory, or a file
// on disk so that nothing of its size stays in memory. Bytes already
// written can be read back, patched and cut off, as a header filled in
// last or a file stored after its blocks lost needs.
#ifndef VEXA_PACK_BYTE_SINK_H
#define VEXA_PACK_BYTE_SINK_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pack {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Each false on a failed write or read (errno says why for a file).
  virtual bool Write(const uint8_t* data, size_t size) = 0;
  // Replaces size bytes written at offset (offset + size <= Size()).
  virtual bool Patch(uint64_t offset, const uint8_t* data, size_t size) = 0;
  virtual bool Read(uint64_t offset, uint8_t* data, size_t size) = 0;
  // Drops the bytes from size on.
  virtual bool Truncate(uint64_t size) = 0;
  virtual uint64_t Size() const = 0;
};

class MemorySink : public ByteSink {
 public:
  bool Write(const uint8_t* data, size_t size) override;
  bool Patch(uint64_t offset, const uint8_t* data, size_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t size) override;
  bool Truncate(uint64_t size) override;
  uint64_t Size() const override { return bytes.size(); }
  std::vector<uint8_t> bytes;
};

// A file, closed with the sink.
class FileSink : public ByteSink {
 public:
  FileSink() = default;
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  // An unnamed temporary file in the system's temporary folder (TMPDIR or
  // /tmp; on Windows GetTempPath's), gone when closed.
  bool OpenSpool();
  // The empty file open for reading and writing at fd.
  void Adopt(int fd);
  // Closes the file; false when its last writes failed.
  bool Close();
  bool Write(const uint8_t* data, size_t size) override;
  bool Patch(uint64_t offset, const uint8_t* data, size_t size) override;
  bool Read(uint64_t offset, uint8_t* data, size_t size) override;
  bool Truncate(uint64_t size) override;
  uint64_t Size() const override { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The CRC-32 of the size bytes at offset in sink, read in pieces; false
// when they cannot be read.
bool SinkCrc(ByteSink* sink, uint64_t offset, uint64_t size, uint32_t* crc);

}  // namespace pack

#endif
