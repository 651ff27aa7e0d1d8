// The one reader of the installer file: it owns a window of the file
// and hands out its bytes strictly forward, each at most once. A refill
// carries the bytes not yet handed out to the window's start and reads
// behind them; the reader never seeks back, and seeks forward only to skip
// what it need not read. Of a volume set it reads the payload stream across
// the volumes: when one ends, the next is opened beside the installer file (or,
// after the disk prompt, from the disk put in its drive) and checked before
// a byte of it is handed out.
#ifndef VEXA_PAYLOAD_PAYLOAD_READER_H
#define VEXA_PAYLOAD_PAYLOAD_READER_H

#include <stdint.h>

#include "payload/payload_check.h"
#include "format/volume_format.h"

enum { kReaderWindowSize = 16386 };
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

struct PayloadReader {
  const char* path;  // the installer file's path, as opened
  int16_t file;      // the open installer file or volume, or -1
  uint16_t start;    // window[start..end) is read and not yet handed out
  uint16_t end;
  int32_t windowAt;  // the stream offset of window[0]; in volume 1 its file offset
  bool failed;       // a read failed: where the file stands is unknown
  PayloadCheck check;  // the count and CRC-32 of the payload bytes handed out
  // Volume sets (volumes is 1 otherwise).
  int32_t volumeLeft;  // payload bytes of the open volume not yet read
  int32_t fileAt;      // the open file's offset of the next read
  uint16_t volume;     // the volume open: 1 the installer file
  uint16_t volumes;    // the set's count of volumes
  uint16_t shared;     // volumes beyond the count of disks: the first of them shares disk 1
  uint16_t disk;       // the disk of the volume open
  bool stopped;        // the user abandoned the set at a disk prompt
  uint32_t identity;   // the set's identity, which each further volume repeats
  int16_t digits;      // where the volume number's 3 digits stand in volumePath
  uint8_t header[kVolumeHeaderSize];  // the header of the volume last opened
  char volumePath[kVolumePathSize];  // beside the installer file: "A:\INSTALL.002"
  DiskPrompt prompt;   // null: a volume not found ends the stream
};

// Opens path read-only for reading from offset 0. False, with r->file -1,
// when it cannot be opened.
bool OpenReader(PayloadReader* r, const char* path);
enum class SetResult : int16_t { kNone = 0, kFollowed = 1, kMalformed = 2 };
// Given the install header's bytes (checksums announced): when they
// announce a volume set, makes the reader follow it: volume 1's payload
// ends the announced count of bytes after payloadOffset (bytes of the
// window behind it are dropped), and the further volumes are looked for
// beside the installer file, then on the disk that r->prompt asks for.
// SetResult::kMalformed, changing nothing, for a set that cannot be followed
// (CheckVolumeSet: the tools refuse the same). *firstBytes is volume 1's
// count when followed.
SetResult FollowVolumeSet(PayloadReader* r, const uint8_t* header, uint32_t payloadOffset, uint32_t* firstBytes);


// Closes the installer file (if open).
void CloseReader(PayloadReader* r);

// Makes at least n bytes (at most kReaderWindowSize) stand at ReaderData,
// refilling when fewer do. Returns the bytes that stand there: fewer than n
// only when the file (the set's last volume) ended, a read failed
// (r->failed), or the user abandoned the set at a disk prompt (r->stopped).
uint16_t ReaderFill(PayloadReader* r, uint16_t n);

// The window behind ReaderData.
extern uint8_t gReaderWindow[kReaderWindowSize];

// The bytes read and not yet handed out, and their count.
inline const uint8_t* ReaderData(const PayloadReader* r) { return gReaderWindow + r->start; }
inline uint16_t ReaderAvailable(const PayloadReader* r) { return static_cast<uint16_t>(r->end - r->start); }

// Hands out the next n bytes (at most ReaderAvailable): every byte the
// installer takes from its installer file passes here once, and is counted, and
// with checksums summed, into r->check.
void ReaderTake(PayloadReader* r, uint16_t n);

// Moves on to offset, which must not lie behind ReaderPosition: within the
// window, or by a seek forward. The bytes passed over are not handed out.
void ReaderSkipTo(PayloadReader* r, int32_t offset);

// The file offset of the next byte to be handed out.
inline int32_t ReaderPosition(const PayloadReader* r) { return r->windowAt + r->start; }

#endif
