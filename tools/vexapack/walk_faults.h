// The walk's faults in words: the texts of the format's faults, how the
// walk records damage and the faults beside it, and the lines a command
// prints for them ("FILE: offset N: what").
#ifndef VEXA_TOOLS_VEXAPACK_WALK_FAULTS_H
#define VEXA_TOOLS_VEXAPACK_WALK_FAULTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/payload_rules.h"
#include "format/volume_format.h"
#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// Records the first damage in w: where it lies and what it is. Returns
// false, for a reader that stops there.
bool Damage(Walked* w, size_t offset, const std::string& what);
// Records one fault beside the first damage.
void Fault(Walked* w, size_t offset, const std::string& what);

// v in digits hexadecimal digits, upper case: "00C0FFEE".
std::string Hex(uint32_t v, int digits);
// "stored XXXXXXXX, computed YYYYYYYY" of a CRC-32 that does not match.
std::string Stored(uint32_t stored, uint32_t computed);

// What a fault of the format's rules means, in the words of the damage
// lines. limit is where the payload area ends; w gives the magic words
// read.
std::string PayloadFaultText(PayloadFault fault, size_t limit, const Walked& w);
// Of a record: name, size and (for a folder record) path as read.
std::string RecordFaultText(RecordFault fault, const std::string& name, int32_t size, const std::string& path);
// Of the checksum announcement: the announced length and the payload
// area's end.
std::string AnnouncementFaultText(AnnouncementFault fault, uint32_t length, size_t payloadOffset, size_t limit);

// Of a volume set's announcement, announced with length.
std::string SetFaultText(SetFault fault, const VolumeSet& set, uint32_t length);

// The first damage as one line: "PATH: offset N: what" (in a set, the
// volume's file and the offset in it).
std::string DamageLine(const std::string& path, const Walked& walked);
// Every fault found, structure first, one line each in the same form.
std::vector<std::string> FaultLines(const std::string& path, const Walked& walked);

}  // namespace vexapack

#endif
