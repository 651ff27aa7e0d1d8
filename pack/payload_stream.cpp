/*
 * Writes a payload forward into a sink and goes back for what is known only later: a file's record
 * is patched when its data ends, the install header in Finish. The calls go Begin, then AddFolder
 * or a BeginFile and EndFile pair for each entry, then Finish. WriteRecord notes offsets and
 * EndFile gathers CRCs, and Finish builds its layout and table from them.
 */
#include "pack/payload_stream.h"

#include "format/payload_format.h"
#include "pack/crc32_of.h"
#include "pack/record_encoding.h"

namespace pack {

// settings is kept by reference, so it must outlive the stream.
PayloadStream::PayloadStream(ByteSink* sink, const Payload& settings) : sink_(sink), settings_(settings) {}

bool PayloadStream::Begin() {
  InstallHeader header = {settings_.magic1, settings_.magic2, 0, {}};
  // The last byte of the field is left out so that a NUL ends even a cut path.
  for (size_t i = 0; i < settings_.defaultDir.size() && i < kDefaultDirSize - 1; ++i)
    header.defaultDir[i] = settings_.defaultDir[i];
  Bytes out(kInstallHeaderSize, 0);
  PutInstallHeader(out.data(), header);
  return sink_->Write(out.data(), out.size());
}

bool PayloadStream::WriteRecord(int32_t size, const std::string& name, uint8_t kind, uint16_t time,
                                uint16_t date) {
  layout_.recordOffsets.push_back(sink_->Size());
  Bytes record = EncodeRecord(size, NameField(name), kind, time, date);
  layout_.dataOffsets.push_back(sink_->Size() + record.size());
  return sink_->Write(record.data(), record.size());
}

bool PayloadStream::AddFolder(const uint8_t* path, size_t n, uint16_t time, uint16_t date) {
  return WriteRecord(static_cast<int32_t>(n), "", kKindFolder, time, date) && sink_->Write(path, n);
}

bool PayloadStream::BeginFile(const std::string& name) {
  name_ = name;
  // A placeholder of the final length, which EndFile overwrites whole.
  return WriteRecord(0, name, kKindStored, 0, 0);
}

bool PayloadStream::EndFile(int64_t size, bool compress, uint32_t crc, uint16_t time, uint16_t date) {
  // Folders add no CRC here, so the table counts files only.
  crcs_.push_back(crc);
  Bytes record = EncodeRecord(static_cast<int32_t>(size), NameField(name_),
                              compress ? uint8_t{kKindLzw} : uint8_t{kKindStored}, time, date);
  // The last record must still be this file's, so no other may begin before EndFile.
  return sink_->Patch(layout_.recordOffsets.back(), record.data(), record.size());
}

bool PayloadStream::Finish(int32_t requiredKb, Layout* layout) {
  if (!layout) layout = &layout_;
  else *layout = layout_;
  uint8_t header[kInstallHeaderSize];
  if (!sink_->Read(0, header, sizeof header)) return false;
  PutLe32(header + kHeaderRequiredKb, static_cast<uint32_t>(requiredKb));
  uint64_t t = sink_->Size();
  layout->terminatorOffset = t;
  Bytes terminator(kFileRecordSize, 0);
  bool announced = settings_.checksums && PathLeavesAnnouncement(header);
  if (announced) {
    PutAnnouncement(header, static_cast<uint32_t>(t + kFileRecordSize));
    layout->announced = true;
  }
  // The header goes back before SinkCrc runs, since the payload's CRC-32 covers it, from byte 0 up
  // to the terminator at t.
  if (!sink_->Patch(0, header, sizeof header)) return false;
  if (!settings_.terminator) return true;
  if (!announced) return sink_->Write(terminator.data(), terminator.size());
  Bytes table(crcs_.size() * kFileTableEntrySize);
  for (size_t i = 0; i < crcs_.size(); ++i) PutLe32(&table[i * kFileTableEntrySize], crcs_[i]);
  uint32_t payloadCrc;
  if (!SinkCrc(sink_, 0, t, &payloadCrc)) return false;
  PutLe32(&terminator[kTerminatorPayloadCrc], payloadCrc);
  PutLe32(&terminator[kTerminatorTableCrc], Crc32Of(table.data(), table.size()));
  PutLe16(&terminator[kTerminatorFileCount], static_cast<uint16_t>(crcs_.size()));
  layout->tableOffset = t + kFileRecordSize;
  return sink_->Write(terminator.data(), terminator.size()) && sink_->Write(table.data(), table.size());
}

}  // namespace pack
