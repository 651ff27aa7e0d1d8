#include "payload/payload_reader.h"

#include "platform/dos_services.h"

uint8_t gReaderWindow[kReaderWindowSize];

namespace {

// No volume end: a file read to its end.
const int32_t kWholeFile = 0x7FFFFFFF;

// Moves on to the set's next volume, asking for its disk while it is not
// found or is not the volume wanted. A volume is taken when its header
// begins with the signature, the set's identity and its number. While the
// volume's file is missing, the set's other volumes are looked for, so that
// the prompt can say what disk stands in the drive (nothing when it is
// still the one just read). False at the set's end, or when the user
// abandons (r->stopped).
bool NextVolume(PayloadReader* r) {
  if (r->volume >= r->volumes || r->stopped) return false;
  uint16_t number = ++r->volume, previous = r->disk;
  r->disk = number > r->shared ? static_cast<uint16_t>(number - r->shared) : 1;
  Close(r->file);
  r->file = -1;
  char* digits = r->volumePath + r->digits;
  for (;;) {
    DiskProblem problem = DiskProblem::kMissing;
    uint16_t found = 0;
    // The volume wanted first, then the others from volume 2 on.
    for (uint16_t other = 1, probe = number; probe <= r->volumes; probe = ++other == number ? ++other : other) {
      digits[0] = static_cast<char>('0' + probe / 100);
      digits[1] = static_cast<char>('0' + probe / 10 % 10);
      digits[2] = static_cast<char>('0' + probe % 10);
      int16_t file = OpenRead(r->volumePath);
      if (file < 0) continue;
      uint8_t* header = r->header;
      int16_t got = Read(file, header, kVolumeHeaderSize);
      VolumeHeader volume = {};
      VolumeFault fault = got == kVolumeHeaderSize ? CheckVolumeHeader(header, r->identity, number, &volume)
                                                   : VolumeFault::kNoHeader;
      found = volume.disk;
      problem = got < 0                              ? DiskProblem::kUnreadable
                : fault == VolumeFault::kOtherVolume ? DiskProblem::kWrongDisk
                : fault == VolumeFault::kNone        ? DiskProblem::kNone
                                                     : DiskProblem::kOtherSet;
      if (problem == DiskProblem::kNone) {
        r->file = file;
        r->fileAt = kVolumeHeaderSize;
        // A count past 2 GB is damage; the file then ends first.
        r->volumeLeft = static_cast<int32_t>(volume.bytes & 0x7FFFFFFFul);
        return true;
      }
      Close(file);
      // The disk just read, still in the drive: the plain prompt.
      if (problem == DiskProblem::kWrongDisk && found == previous) problem = DiskProblem::kMissing;
      break;
    }
    if (!r->prompt || !r->prompt(problem, r->disk, found)) {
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
  r->check = PayloadCheck{};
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

SetResult FollowVolumeSet(PayloadReader* r, const uint8_t* header, uint32_t payloadOffset, uint32_t* firstBytes) {
  VolumeSet set;
  SetFault fault;
  if (!ReadVolumeSet(header, &set, &fault)) return SetResult::kNone;
  if (fault != SetFault::kNone) return SetResult::kMalformed;
  *firstBytes = set.firstBytes;
  r->identity = set.identity;
  r->disk = 1;
  // The further volumes' path: the installer file's folder, the base name and
  // the number's place.
  char* out = r->volumePath;
  char* name = out;
  for (const char* in = r->path; *in != '\0' && out < r->volumePath + kVolumeFolderMax; ++in) {
    *out++ = *in;
    if (*in == '\\' || *in == ':') name = out;
  }
  for (const char* base = set.baseName; *base != '\0'; ++base) *name++ = *base;
  *name++ = '.';
  r->digits = static_cast<int16_t>(name - r->volumePath);
  name[3] = '\0';
  r->volumes = set.volumes;
  r->shared = static_cast<uint16_t>(set.volumes - set.disks);
  int32_t end = static_cast<int32_t>(payloadOffset + *firstBytes);
  int32_t readTo = r->windowAt + r->end;
  if (readTo > end) r->end = static_cast<uint16_t>(end - r->windowAt);
  r->volumeLeft = readTo > end ? 0 : end - readTo;
  return SetResult::kFollowed;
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
      if (r->prompt && r->prompt(DiskProblem::kUnreadable, r->disk, 0)) {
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
