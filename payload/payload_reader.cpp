#include "payload/payload_reader.h"

#include "platform/dos_services.h"

uint8_t gReaderWindow[kReaderWindowSize];

namespace {

// No volume end: a file read to its end.
const int32_t kWholeFile = 0x7FFFFFFF;

// Moves on to the set's next volume, asking for its disk while it is not
// found or is not the volume wanted; a volume is taken only when its
// header begins with the signature, the set's identity and its number.
// False at the set's end, or when the user abandons (r->stopped).
bool NextVolume(PayloadReader* r) {
  if (r->volume >= r->volumes || r->stopped) return false;
  uint16_t number = ++r->volume;
  Close(r->file);
  r->file = -1;
  // The number's digits count up with it, from "001".
  for (char* digit = r->volumePath + r->digits + 2; ++*digit > '9'; --digit) *digit = '0';
  PutLe16(r->expect + kVolumeNumber, number);
  for (;;) {
    uint8_t header[kVolumeHeaderSize];
    DiskProblem problem = DiskProblem::kMissing;
    int16_t file = OpenRead(r->volumePath);
    if (file >= 0) {
      int16_t got = Read(file, header, kVolumeHeaderSize);
      int16_t same = 0;
      while (same < kVolumeDisk && header[same] == r->expect[same]) ++same;
      problem = got < 0                                              ? DiskProblem::kUnreadable
                : got < kVolumeHeaderSize || same < kVolumeNumber    ? DiskProblem::kOtherSet
                : same < kVolumeDisk                                 ? DiskProblem::kWrongDisk
                                                                     : DiskProblem::kNone;
      if (problem == DiskProblem::kNone) {
        r->file = file;
        r->fileAt = kVolumeHeaderSize;
        // A count past 2 GB is damage; the file then ends first.
        r->volumeLeft = static_cast<int32_t>(Le32(header + kVolumeBytes) & 0x7FFFFFFFul);
        return true;
      }
      Close(file);
    }
    uint16_t found = problem == DiskProblem::kWrongDisk ? Le16(header + kVolumeDisk) : 0;
    if (!r->prompt || !r->prompt(problem, DiskOfVolume(r, number), found)) {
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
  // the number's place, "001" until NextVolume counts it up.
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
  name[0] = name[1] = '0';
  name[2] = '1';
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
