#include "payload/payload_reader.h"

#include "platform/dos_services.h"

uint8_t gReaderWindow[kReaderWindowSize];

namespace {

// No volume end: a file read to its end.
const int32_t kWholeFile = 0x7FFFFFFF;

// Opens volume number of the set (its name's digits put in place) and
// checks its header: kNone with *file open on its first payload byte;
// otherwise the file is closed again and *disk is the disk its header
// names, when it has one.
DiskProblem OpenVolume(PayloadReader* r, uint16_t number, uint16_t* disk, int16_t* file) {
  char* digits = r->volumePath + r->digits;
  digits[0] = static_cast<char>('0' + number / 100);
  digits[1] = static_cast<char>('0' + number / 10 % 10);
  digits[2] = static_cast<char>('0' + number % 10);
  PutLe16(r->expect + kVolumeNumber, number);
  *file = OpenRead(r->volumePath);
  if (*file < 0) return DiskProblem::kMissing;
  uint8_t* header = r->header;
  int16_t got = Read(*file, header, kVolumeHeaderSize);
  // The signature and the identity make a volume of this set, its number
  // the one wanted.
  int16_t same = 0;
  while (same < kVolumeDisk && header[same] == r->expect[same]) ++same;
  DiskProblem problem = got < 0                                           ? DiskProblem::kUnreadable
                        : got < kVolumeHeaderSize || same < kVolumeNumber ? DiskProblem::kOtherSet
                        : same < kVolumeDisk                              ? DiskProblem::kWrongDisk
                                                                          : DiskProblem::kNone;
  *disk = Le16(header + kVolumeDisk);
  if (problem != DiskProblem::kNone) Close(*file);
  return problem;
}

// Moves on to the set's next volume, asking for its disk while it is not
// found or is not the volume wanted. When the volume's file is missing,
// the set's other volumes are looked for, so that the prompt can say what
// disk stands in the drive (none when it is still the one just read).
// False at the set's end, or when the user abandons (r->stopped).
bool NextVolume(PayloadReader* r) {
  if (r->volume >= r->volumes || r->stopped) return false;
  uint16_t number = ++r->volume;
  uint16_t wanted = DiskOfVolume(r, number), previous = DiskOfVolume(r, static_cast<uint16_t>(number - 1));
  Close(r->file);
  r->file = -1;
  for (;;) {
    uint16_t disk = 0;
    int16_t file;
    DiskProblem problem = OpenVolume(r, number, &disk, &file);
    for (uint16_t other = 2; problem == DiskProblem::kMissing && other <= r->volumes; ++other) {
      if (other == number) continue;
      problem = OpenVolume(r, other, &disk, &file);
      if (problem == DiskProblem::kNone) Close(file);
      if (problem == DiskProblem::kNone || problem == DiskProblem::kWrongDisk)
        problem = disk == previous ? DiskProblem::kMissing : DiskProblem::kWrongDisk;
    }
    if (problem == DiskProblem::kNone) {
      r->file = file;
      r->fileAt = kVolumeHeaderSize;
      // A count past 2 GB is damage; the file then ends first.
      r->volumeLeft = static_cast<int32_t>(Le32(r->header + kVolumeBytes) & 0x7FFFFFFFul);
      return true;
    }
    if (!r->prompt || !r->prompt(problem, wanted, disk)) {
      r->stopped = true;
      return false;
    }
  }
}

}  // namespace

bool OpenReader(PayloadReader* r, const char* path) {
  r->path = path;
  r->file = OpenRead(path);
  r->start = r->end = 0;
  r->windowAt = 0;
  r->failed = false;
  r->check = PayloadCheck{false, 0, 0, 0};
  r->volumeLeft = kWholeFile;
  r->fileAt = 0;
  r->volume = r->volumes = 1;
  r->stopped = false;
  r->prompt = nullptr;
  return r->file >= 0;
}

void CloseReader(PayloadReader* r) {
  if (r->file >= 0) Close(r->file);
  r->file = -1;
}

uint16_t DiskOfVolume(const PayloadReader* r, uint16_t number) {
  return number > r->shared ? static_cast<uint16_t>(number - r->shared) : 1;
}

int16_t FollowVolumeSet(PayloadReader* r, const uint8_t* header, uint32_t payloadOffset, uint32_t* firstBytes) {
  int16_t nul = 0;
  while (nul < kSetPathLimit && header[kHeaderDefaultDir + nul] != 0) ++nul;
  if (nul == kSetPathLimit || !TagAt(header + kSetAnnouncement, kSetTag)) return kSetNone;
  uint16_t volumes = Le16(header + kSetVolumeCount), disks = Le16(header + kSetDiskCount);
  *firstBytes = Le32(header + kSetFirstVolumeBytes);
  // A count of volumes or disks out of range needs no check here: the
  // digits of a number past 999 and the disk of a set with more disks than
  // volumes only make a name or a prompt that finds nothing.
  if (*firstBytes < kInstallHeaderSize) return kSetMalformed;
  for (int16_t i = 0; i < 8; ++i) r->expect[i] = i < 4 ? kVolumeTag[i] : header[kSetAnnouncement + i];
  // The further volumes' path: the own file's folder, the base name and
  // the number's place.
  char* out = r->volumePath;
  char* name = out;
  for (const char* in = r->path; *in != '\0' && out < r->volumePath + kVolumeFolderMax; ++in) {
    *out++ = *in;
    if (*in == '\\' || *in == ':') name = out;
  }
  const uint8_t* base = header + kSetBaseName;
  while (base < header + kSetBaseName + kSetBaseNameSize && *base != 0) *name++ = static_cast<char>(*base++);
  *name++ = '.';
  r->digits = static_cast<int16_t>(name - r->volumePath);
  name[3] = '\0';
  r->volumes = volumes;
  r->shared = static_cast<uint16_t>(volumes - disks);
  int32_t end = static_cast<int32_t>(payloadOffset + *firstBytes);
  int32_t readTo = r->windowAt + r->end;
  if (readTo > end) r->end = static_cast<uint16_t>(end - r->windowAt);
  r->volumeLeft = readTo > end ? 0 : end - readTo;
  return kSetFollowed;
}

uint16_t ReaderFill(PayloadReader* r, uint16_t n) {
  if (n > kReaderWindowSize) n = kReaderWindowSize;
  if (ReaderAvailable(r) >= n || r->failed) return ReaderAvailable(r);
  // Carry the tail to the start, then read behind it until n bytes stand
  // or the stream ends.
  uint16_t tail = ReaderAvailable(r);
  for (uint16_t i = 0; i < tail; ++i) gReaderWindow[i] = gReaderWindow[r->start + i];
  r->windowAt += r->start;
  r->start = 0;
  r->end = tail;
  while (r->end < n) {
    if (r->volumeLeft == 0 && !NextVolume(r)) break;
    if (r->file < 0) break;
    uint16_t room = static_cast<uint16_t>(kReaderWindowSize - r->end);
    if (r->volumeLeft < room) room = static_cast<uint16_t>(r->volumeLeft);
    int16_t got = Read(r->file, gReaderWindow + r->end, room);
    if (got < 0 && r->volumes > 1) {
      // A disk of the set that cannot be read: asked for again, read again
      // from where the read stood.
      if (r->prompt && r->prompt(DiskProblem::kUnreadable, DiskOfVolume(r, r->volume), 0)) {
        Seek(r->file, r->fileAt, kSeekStart);
        continue;
      }
      r->stopped = true;
      break;
    }
    if (got < 0) r->failed = true;
    if (got <= 0) break;
    r->end = static_cast<uint16_t>(r->end + got);
    r->volumeLeft -= got;
    r->fileAt += got;
  }
  return ReaderAvailable(r);
}

void ReaderTake(PayloadReader* r, uint16_t n) {
  SumPayloadBytes(&r->check, ReaderData(r), n);
  r->start = static_cast<uint16_t>(r->start + n);
}

void ReaderSkipTo(PayloadReader* r, int32_t offset) {
  int32_t ahead = offset - ReaderPosition(r);
  if (ahead <= ReaderAvailable(r)) {
    r->start = static_cast<uint16_t>(r->start + ahead);
    return;
  }
  // Past the window: drop it and go on from offset.
  if (Seek(r->file, offset, kSeekStart) != offset) r->failed = true;
  r->windowAt = offset;
  r->fileAt = offset;
  r->start = r->end = 0;
}
