// The payload stream, as the installer reads it from its installer file
// and, of a volume set, from the further volumes in turn. A stream offset
// counts the stream's bytes from the installer file's first byte on: in
// volume 1 it is the byte's file offset, in a further volume it is not (the
// volume headers and the volumes before it lie between). When a volume
// ends, the next is opened beside the installer file (or, after the disk
// prompt, from the disk put in its drive) and checked by its header before
// a byte of it is read. When a read fails in the middle of a volume (a disk
// pulled and put back: the system has closed the handle), the user is
// asked for the disk, the volume is opened again and checked, and the read
// goes on at the file offset where it stopped. A volume that holds fewer
// bytes than its header counts is damage, as is one whose count the
// announced length cannot hold.
#ifndef VEXA_PAYLOAD_VOLUME_STREAM_H
#define VEXA_PAYLOAD_VOLUME_STREAM_H

#include <stdint.h>

// A volume is looked for in the installer file's folder, whose path holds at most
// 80 characters here, under a name of at most 12.
enum { kVolumeFolderMax = 80, kVolumePathSize = kVolumeFolderMax + 13 };

// What stood where the next volume of a set should be.
enum class DiskProblem : int16_t {
  kNone = 0,
  kMissing = 1,     // no such file (or no disk, or a drive not ready)
  kOtherSet = 2,    // a file that is no volume of this set
  kWrongDisk = 3,   // a volume of this set, but not the one wanted
  kUnreadable = 4,  // the disk could not be read
};
// Asks for disk (1-based) after problem; found is the disk of the volume
// that stood there (kWrongDisk). True: look again; false: abandon.
typedef bool (*DiskPrompt)(DiskProblem problem, uint16_t disk, uint16_t found);

struct VolumeStream {
  const char* path;      // the installer file's path, as opened
  int16_t file;          // the open installer file or volume, or -1
  int32_t fileOffset;    // the open file's offset of the next read
  int32_t volumeLeft;    // stream bytes of the open volume not yet read
  bool failed;           // a read failed (where the file stands is unknown), or
                         // the set's volumes disagree with its announcement
  bool stopped;          // the user abandoned the set at a disk prompt
  bool fresh;            // the open volume was (re)opened and nothing read since:
                         // a read of nothing then means the file itself ends
  // Volume sets (volumes is 1 otherwise).
  uint16_t volume;       // the volume open: 1 the installer file
  uint16_t volumes;      // the set's count of volumes
  uint16_t shared;       // volumes beyond the count of disks: the first of them shares disk 1
  uint16_t disk;         // the disk of the volume open
  uint32_t identity;     // the set's identity, which each further volume repeats
  int32_t tagAt;         // the file offset in volume 1 of the set's tag and identity
  uint32_t furtherLeft;  // the most bytes the further volumes not yet opened
                         // may hold: StreamBytesMax(L) less those before them
  int16_t digits;        // where the volume number's 3 digits stand in volumePath
  DiskPrompt prompt;     // null: a volume not found ends the stream
  char volumePath[kVolumePathSize];  // beside the installer file: "A:\INSTALL.002"
};

// Opens path read-only, the stream at offset 0. False, with s->file -1,
// when it cannot be opened.
bool OpenStream(VolumeStream* s, const char* path);

// Closes the open file (if any).
void CloseStream(VolumeStream* s);

// Reads at most n stream bytes into out. Returns the count read: 0 only at
// the stream's end, when a read failed or the set's volumes disagree with
// its announcement (s->failed), or when the user abandoned the set at a
// disk prompt (s->stopped).
uint16_t StreamRead(VolumeStream* s, uint8_t* out, uint16_t n);

enum class SetResult : int16_t { kNone = 0, kFollowed = 1, kMalformed = 2 };
// Given the install header's bytes, which stand at stream offset
// payloadOffset, and *readTo, the stream offset of the next read: when they
// announce a volume set, makes the stream follow it: volume 1 ends
// firstBytes (volume 1's count) after payloadOffset, and the further
// volumes are looked for beside the installer file, then on the disk that
// s->prompt asks for. When the stream has read past volume 1's end, it goes
// on from there at once: *readTo becomes that end, and the caller drops the
// bytes it read past it. Malformed, changing nothing, for a set
// that cannot be followed (CheckVolumeSet: the tools refuse the same).
SetResult FollowVolumeSet(VolumeStream* s, const uint8_t* header, uint32_t payloadOffset, int32_t* readTo,
                          uint32_t* firstBytes);

#endif
