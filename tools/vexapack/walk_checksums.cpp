/*
 * Holds the walk's result against the checksums the payload carries, in steps that build on one
 * another: the announced length places the terminator, the terminator gives the table's size and
 * CRC-32, and the table gives the files' CRC-32s. A mismatch becomes a fault in w and the checks
 * go on; a step that leaves nothing to build on returns false, and no file then gets a table
 * entry. VerifyByVolumes judges files left without an entry, so it has to run after
 * CheckChecksums.
 */
#include "tools/vexapack/walk_checksums.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "format/payload_format.h"
#include "format/payload_rules.h"
#include "pack/crc32_of.h"
#include "tools/common/grouped_number.h"
#include "tools/vexapack/walk_faults.h"

namespace vexapack {
namespace {

// The terminator where the announced length places it, at *t, read into
// terminator, and the payload's CRC-32 checked against it. False when there
// is no terminator to go on from.
bool CheckTerminator(JoinedStream* stream, size_t limit, std::future<StreamCrc>* payloadCrcOf, Walked* w,
                     size_t* t, uint8_t* terminator) {
  size_t p = w->payloadOffset;
  // Comes before the subtraction below, where a length too short for the header and a terminator
  // could place *t before the payload or wrap around.
  AnnouncementFault fault = CheckAnnouncedLength(w->announcedLength, w->payloadOffset, static_cast<uint32_t>(limit));
  if (fault != AnnouncementFault::kNone) {
    Fault(w, p + kHeaderAnnouncedLength, AnnouncementFaultText(fault, w->announcedLength, p, limit));
    return false;
  }
  *t = p + w->announcedLength - kFileRecordSize;
  if (!w->damaged && w->terminatorOffset != *t)
    Fault(w, w->terminatorOffset, "a record of size 0 ends the files before the announced terminator at " +
                                      std::to_string(*t));
  const uint8_t* at = stream->At(*t, kFileRecordSize);
  if (!at) {
    Fault(w, *t, std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  // Copied because the caller reads more of its fields after a further stream->At for the table,
  // however long the stream keeps these bytes.
  std::memcpy(terminator, at, kFileRecordSize);
  FileRecord last;
  ReadFileRecordFields(terminator, &last);
  if (ClassifyRecord(last) != RecordKind::kTerminator) {
    Fault(w, *t, "no terminator where the announced length places it");
    return false;
  }
  // get() waits for the CRC-32 and may be called once; standing behind the checks above, it does
  // not delay the report of a missing terminator.
  StreamCrc crc = payloadCrcOf->get();
  if (crc.error) {
    Fault(w, p, std::string("cannot be read: ") + std::strerror(crc.error));
    return false;
  }
  if (crc.crc != Le32(terminator + kTerminatorPayloadCrc))
    Fault(w, *t + kTerminatorPayloadCrc,
          "the payload's CRC-32 does not match: " + Stored(Le32(terminator + kTerminatorPayloadCrc), crc.crc));
  return true;
}

// The terminator and the file table where the announced length places them.
// Fills table with the entries; false when there is no table to check.
bool CheckTerminatorAndTable(JoinedStream* stream, size_t limit, std::future<StreamCrc>* payloadCrcOf, Walked* w,
                             std::vector<uint32_t>* table, bool* tableWhole) {
  bool walkedToEnd = !w->damaged;
  size_t t = 0;
  uint8_t terminator[kFileRecordSize];
  if (!CheckTerminator(stream, limit, payloadCrcOf, w, &t, terminator)) return false;
  w->tableCount = Le16(terminator + kTerminatorFileCount);
  w->tableOffset = w->payloadOffset + w->announcedLength;
  size_t tableBytes = size_t{w->tableCount} * kFileTableEntrySize;
  // A table cut short still gives the entries that are there whole: each
  // checks its file, though the table's own CRC-32 cannot be.
  *tableWhole = tableBytes <= limit - w->tableOffset;
  if (!*tableWhole) {
    // Dividing first rounds down to whole entries: room for two and a half gives two. The
    // subtraction cannot wrap, as CheckTerminator refused a length that ends past limit.
    tableBytes = (limit - w->tableOffset) / kFileTableEntrySize * kFileTableEntrySize;
    Fault(w, w->tableOffset, "the file table of " + std::to_string(w->tableCount) +
                                 " entries is cut short: the payload area ends at " + std::to_string(limit) +
                                 ", behind " + std::to_string(tableBytes / kFileTableEntrySize) + " of them");
  }
  // An empty table needs no read; terminator then stands in as a non-null pointer of which no byte
  // is used, so that null below means a failed read.
  const uint8_t* entries = tableBytes ? stream->At(w->tableOffset, tableBytes) : terminator;
  if (!entries) {
    Fault(w, w->tableOffset, std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  uint32_t tableCrc = pack::Crc32Of(entries, tableBytes);
  if (*tableWhole && tableCrc != Le32(terminator + kTerminatorTableCrc))
    Fault(w, t + kTerminatorTableCrc,
          "the file table's CRC-32 does not match: " + Stored(Le32(terminator + kTerminatorTableCrc), tableCrc));
  // Compared when the walk ended undamaged at the announced terminator. After an earlier end the
  // counts differ for a reason already reported, and CheckChecksums tells how many files were not
  // reached.
  if (walkedToEnd && w->terminatorOffset == t && w->tableCount != w->files.size())
    Fault(w, t + kTerminatorFileCount, "the terminator counts " + std::to_string(w->tableCount) +
                                             " file records; the payload holds " + std::to_string(w->files.size()));
  for (size_t i = 0; i < tableBytes / kFileTableEntrySize; ++i)
    table->push_back(Le32(entries + kFileTableEntrySize * i));
  return true;
}

}  // namespace

void CheckChecksums(JoinedStream* stream, size_t limit, std::future<StreamCrc>* payloadCrc, Walked* w) {
  if (!w->announced) return;
  std::vector<uint32_t> table;
  // Without a table no file can be checked; the fault that hid the table
  // says so once, as it does for the entries a table cut short lacks.
  bool tableWhole = false;
  bool haveTable = CheckTerminatorAndTable(stream, limit, payloadCrc, w, &table, &tableWhole);
  for (size_t i = 0; i < w->files.size(); ++i) {
    WalkedFile& f = w->files[i];
    f.haveTableCrc = i < table.size();
    if (f.haveTableCrc) f.tableCrc = table[i];
    f.verified = f.haveTableCrc && f.crc == f.tableCrc;
    if (!haveTable) continue;
    if (!f.haveTableCrc) {
      if (tableWhole) Fault(w, f.recordOffset, f.name + " has no entry in the file table");
    } else if (!f.verified) {
      Fault(w, f.recordOffset, f.name + " does not match its CRC-32: " + Stored(f.tableCrc, f.crc));
    }
  }
  // True when the walk ended at the announced terminator, where a differing count has been
  // reported already. Otherwise, with 5 files in the table and 3 read, one fault says that 2 were
  // not reached.
  bool reachedEnd = !w->damaged && w->terminatorOffset + kFileRecordSize == w->payloadOffset + w->announcedLength;
  size_t listed = haveTable ? w->tableCount : 0;
  if (w->files.size() < listed && !reachedEnd)
    Fault(w, w->damaged ? w->damageOffset : w->terminatorOffset,
          std::to_string(listed - w->files.size()) + " of the " + grouped_number::Counted(listed, "file") +
              " in the file table " + (listed - w->files.size() == 1 ? "was" : "were") + " not reached");
  // Stable, so that faults at the same offset stay in the order they were found.
  std::stable_sort(w->checksumFaults.begin(), w->checksumFaults.end(),
                   [](const ChecksumFault& a, const ChecksumFault& b) { return a.offset < b.offset; });
}

void VerifyByVolumes(Walked* w) {
  if (!w->isSet) return;
  for (WalkedFile& f : w->files) {
    if (f.haveTableCrc || f.refused) continue;
    size_t from = f.recordOffset, to = f.dataOffset + f.dataBytes;
    bool held = true;
    for (size_t i = 0; i < w->volumes.size() && held; ++i) {
      const WalkedVolume& v = w->volumes[i];
      // Both ranges exclude their end. With volume 2 at 1000 to 2000, a file from 1200 to 1500
      // needs that volume's CRC-32 to hold; one from 900 to 1500 also touches volume 1, at index
      // 0, and is not verified.
      bool overlaps = v.joinedStart < to && from < v.joinedStart + v.bytes;
      held = !overlaps || (i > 0 && v.crcHeld);
    }
    f.verified = held;
  }
}

}  // namespace vexapack
