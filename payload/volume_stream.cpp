#include "payload/volume_stream.h"

#include "format/volume_format.h"
#include "platform/dos_services.h"

namespace {

// No volume end: a file read to its end.
const int32_t kWholeFile = 0x7FFFFFFF;

// Asks for the disk of the volume wanted after problem; false, with
// s->stopped, when the user abandons (or nobody can be asked).
bool Ask(VolumeStream* s, DiskProblem problem, uint16_t found) {
  if (s->prompt && s->prompt(problem, s->disk, found)) return true;
  s->stopped = true;
  return false;
}

// What stands where volume probe stands when volume number is wanted. When
// there is no disk problem the volume is open in s->file behind what was checked:
// a further volume's header (its count in *bytes), or volume 1's tag and
// identity where they stood. *found is the disk a further volume's header
// names.
DiskProblem Probe(VolumeStream* s, uint16_t probe, uint16_t number, uint32_t* bytes, uint16_t* found) {
  const char* path = s->path;
  int32_t at = s->tagAt;
  if (probe > 1) {
    char* digits = s->volumePath + s->digits;
    digits[0] = static_cast<char>('0' + probe / 100);
    digits[1] = static_cast<char>('0' + probe / 10 % 10);
    digits[2] = static_cast<char>('0' + probe % 10);
    path = s->volumePath;
    at = 0;
  }
  s->file = OpenRead(path);
  if (s->file < 0) return DiskProblem::kMissing;
  uint8_t header[kVolumeHeaderSize];
  VolumeHeader volume = {};
  VolumeFault fault = VolumeFault::kNoHeader;
  int16_t got = Seek(s->file, at, kSeekStart) == at ? Read(s->file, header, kVolumeHeaderSize) : -1;
  if (got == kVolumeHeaderSize) {
    if (probe > 1)
      fault = CheckVolumeHeader(header, s->identity, number, &volume);
    else if (TagAt(header, kSetTag) && Le32(header + 4) == s->identity)
      fault = VolumeFault::kNone;  // volume 1, opened again
  }
  *bytes = volume.bytes;
  *found = volume.disk;
  if (fault == VolumeFault::kNone) return DiskProblem::kNone;
  CloseStream(s);
  return got < 0 ? DiskProblem::kUnreadable
                 : fault == VolumeFault::kOtherVolume ? DiskProblem::kWrongDisk : DiskProblem::kOtherSet;
}

// Opens volume number, asking for its disk while it is not found or is not
// the volume wanted; the set's other volumes are looked for meanwhile, so
// that the prompt can say what disk stands in the drive (nothing when it is
// the one just read, still in the drive). A new volume is read from its
// first payload byte on, its count held against the announced length: the
// volumes hold L bytes and the file table behind them, and more is damage
// (a length that wrapped past 4 GiB), found before a byte of the volume is
// read; fewer ends the stream before the terminator. The volume open before
// (after a failed read) is read on at the file offset where the read
// stopped. False when the user abandons.
bool OpenVolume(VolumeStream* s, uint16_t number) {
  bool again = number == s->volume;
  uint16_t previous = s->disk;
  s->disk = number > s->shared ? static_cast<uint16_t>(number - s->shared) : 1;
  CloseStream(s);
  for (;;) {
    DiskProblem problem = DiskProblem::kMissing;
    uint16_t found = 0;
    uint32_t bytes = 0;
    // The volume wanted first, then the others from volume 2 on.
    for (uint16_t other = 1, probe = number; probe <= s->volumes; probe = ++other == number ? ++other : other) {
      problem = Probe(s, probe, number, &bytes, &found);
      if (problem != DiskProblem::kMissing) break;
    }
    if (problem == DiskProblem::kNone) {
      s->fresh = true;
      if (again) {
        if (Seek(s->file, s->fileOffset, kSeekStart) != s->fileOffset) s->failed = true;
        return true;
      }
      if (bytes > s->furtherLeft || static_cast<int32_t>(bytes) < 0) s->failed = true;
      s->furtherLeft -= bytes;
      s->volume = number;
      s->fileOffset = kVolumeHeaderSize;
      s->volumeLeft = static_cast<int32_t>(bytes);
      return true;
    }
    if (problem == DiskProblem::kWrongDisk && found == previous && !again) problem = DiskProblem::kMissing;
    if (!Ask(s, problem, found)) return false;
  }
}

// Moves on to the set's next volume when the open one is read: false at
// the set's end, or when the user abandons.
bool NextVolume(VolumeStream* s) {
  if (s->volume >= s->volumes || s->stopped) return false;
  return OpenVolume(s, static_cast<uint16_t>(s->volume + 1));
}

}  // namespace

bool OpenStream(VolumeStream* s, const char* path) {
  s->path = path;
  s->file = OpenRead(path);
  s->fileOffset = 0;
  s->volumeLeft = kWholeFile;
  s->failed = s->stopped = s->fresh = false;
  s->volume = s->volumes = 1;
  s->prompt = nullptr;
  return s->file >= 0;
}

void CloseStream(VolumeStream* s) {
  if (s->file >= 0) Close(s->file);
  s->file = -1;
}

uint16_t StreamRead(VolumeStream* s, uint8_t* out, uint16_t n) {
  for (;;) {
    if (s->volumeLeft == 0 && !NextVolume(s)) return 0;
    if (s->file < 0 || s->failed) return 0;
    if (s->volumeLeft < n) n = static_cast<uint16_t>(s->volumeLeft);
    int16_t got = Read(s->file, out, n);
    if (got > 0 || (got == 0 && s->volumes == 1)) {
      s->fileOffset += got;
      s->volumeLeft -= got;
      s->fresh = false;
      return static_cast<uint16_t>(got);
    }
    // Nothing more from a volume just opened and checked: it is cut short.
    if (s->volumes == 1 || (got == 0 && s->fresh)) {
      s->failed = true;
      return 0;
    }
    // A disk of the set that cannot be read, or a handle that reads nothing
    // more (its disk was changed under it): asked for again, opened again,
    // read on from where the read stood.
    if (!Ask(s, DiskProblem::kUnreadable, 0) || !OpenVolume(s, s->volume)) return 0;
  }
}

SetResult FollowVolumeSet(VolumeStream* s, const uint8_t* header, uint32_t payloadOffset, int32_t* readTo,
                          uint32_t* firstBytes) {
  VolumeSet set;
  SetFault fault;
  if (!ReadVolumeSet(header, &set, &fault)) return SetResult::kNone;
  if (fault != SetFault::kNone) return SetResult::kMalformed;
  *firstBytes = set.firstBytes;
  s->identity = set.identity;
  s->tagAt = static_cast<int32_t>(payloadOffset + kSetAnnouncement);
  s->furtherLeft = StreamBytesMax(Le32(header + kHeaderAnnouncedLength)) - set.firstBytes;
  s->disk = 1;
  // The further volumes' path: the installer file's folder, the base name and
  // the number's place.
  char* out = s->volumePath;
  char* name = out;
  for (const char* in = s->path; *in != '\0' && out < s->volumePath + kVolumeFolderMax; ++in) {
    *out++ = *in;
    if (*in == '\\' || *in == ':') name = out;
  }
  for (const char* base = set.baseName; *base != '\0'; ++base) *name++ = *base;
  *name++ = '.';
  s->digits = static_cast<int16_t>(name - s->volumePath);
  name[3] = '\0';
  s->volumes = set.volumes;
  s->shared = static_cast<uint16_t>(set.volumes - set.disks);
  int32_t end = static_cast<int32_t>(payloadOffset + set.firstBytes);
  if (*readTo > end) *readTo = end;
  s->volumeLeft = end - *readTo;
  return SetResult::kFollowed;
}
