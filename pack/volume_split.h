// Cutting one encoded payload into a volume set: volume 1 the installer
// (the stub with the stream's first bytes in its MZ header), volumes 2 and
// on files of a volume header and the next bytes (format/volume_format.h).
#ifndef VEXA_PACK_VOLUME_SPLIT_H
#define VEXA_PACK_VOLUME_SPLIT_H

#include <cstdint>
#include <string>
#include <vector>

#include "pack/byte_sink.h"
#include "pack/payload_model.h"

namespace pack {

// A floppy's FAT12 file system as a standard format lays it out: the bytes
// its data area holds and its cluster size.
struct FloppyFit {
  int formatKb = 0;
  uint32_t dataBytes = 0;
  uint32_t clusterBytes = 0;
};
// The fit of a 360, 720, 1200, 1440 or 2880 KB floppy; false for another
// size.
bool FloppyFitOf(int formatKb, FloppyFit* fit);

// How to cut: to floppies (disk.formatKb set: each volume fits the floppy
// in whole clusters, volume 1 and the next one on disk 1 with reserve bytes
// left free there, each later volume on a disk of its own), or into
// volumes of at most volumeSize bytes each, each its own disk.
struct CutRule {
  FloppyFit disk;
  uint64_t reserve = 0;
  uint64_t volumeSize = 0;
};

// One cut volume: its file's bytes and the disk it goes on.
struct CutVolume {
  Bytes file;
  uint16_t disk = 1;
};

// Cuts encoded (a payload with checksums, as EncodePayload wrote it with
// layout) for stub by rule into volumes, baseName (1 to 8 characters of a
// DOS name, upper case) recorded for the further volumes' names. A payload
// that volume 1 holds whole gives the one plain installer, byte for byte as
// WidenMzHeader makes it. Volume 1 never passes the largest MZ header nor
// the size DOSBox can start. Every volume holds at least one byte that the
// installer reads (the stream through the terminator), so that the file
// table never fills a volume of its own. False with the reason in error: a
// volume that cannot hold a byte (stub and reserve fill disk 1, a volume
// size too small), a volume too small for the file table and a byte before
// it, more than 999 volumes.
bool CutIntoVolumes(const Bytes& stub, const Bytes& encoded, const Layout& layout, const CutRule& rule,
                    const std::string& baseName, std::vector<CutVolume>* volumes, std::string* error);

// Where a cut read from a sink writes its volumes.
class VolumeSinks {
 public:
  virtual ~VolumeSinks() = default;
  // The sink of volume number (from 1) on disk; nullptr when it cannot be
  // made (why in error).
  virtual ByteSink* Volume(uint16_t number, uint16_t disk, std::string* error) = 0;
};

// As above, reading the payload from encoded in pieces and writing each
// volume into its sink: the same volumes, byte for byte, in memory no
// larger than a piece and volume 1.
bool CutIntoVolumes(const Bytes& stub, ByteSink* encoded, const Layout& layout, const CutRule& rule,
                    const std::string& baseName, VolumeSinks* sinks, std::string* error);

}  // namespace pack

#endif
