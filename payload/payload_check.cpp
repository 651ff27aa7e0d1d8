/*
 * Judges a payload by a running count and CRC-32, so no byte of it need be kept. StartPayloadCheck
 * comes first: it makes the CRC table and zeroes the sums that SumPayloadBytes adds to and
 * TerminatorMatches compares.
 */
#include "payload/payload_check.h"

#include "format/crc32.h"
#include "format/payload_format.h"
#include "format/payload_rules.h"

void StartPayloadCheck(PayloadCheck* check, const uint8_t* header) {
  MakeCrc32Table();
  check->length = 0;
  check->announced = ReadAnnouncement(header, &check->length);
  check->tagDamaged = CheckPlainTail(header) != AnnouncementFault::kNone;
  check->taken = 0;
  check->crc = 0;
}

bool AnnouncementFits(const PayloadCheck* check, uint32_t payloadOffset, uint32_t headerEnd, int32_t fileSize,
                      uint32_t firstVolumeBytes) {
  if (!check->announced) return true;
  // Tested before the cast: -1 would become 0xFFFFFFFF, and headerEnd would then pass as the
  // limit.
  if (fileSize < 0) return false;
  uint32_t areaEnd = headerEnd < static_cast<uint32_t>(fileSize) ? headerEnd : static_cast<uint32_t>(fileSize);
  return CheckAnnouncedPart(check->length, firstVolumeBytes ? firstVolumeBytes : check->length, payloadOffset,
                            areaEnd) == AnnouncementFault::kNone;
}

void SumPayloadBytes(PayloadCheck* check, const uint8_t* data, uint16_t count) {
  check->taken += count;
  if (check->announced) check->crc = Crc32(check->crc, data, count);
}

bool TerminatorMatches(const PayloadCheck* check, const uint8_t* terminator) {
  if (!check->announced) return !check->tagDamaged;
  // The terminator is not yet in taken, so its own size is added; summing it first would spoil
  // both comparisons.
  return check->taken + kFileRecordSize == check->length && Le32(terminator + kTerminatorPayloadCrc) == check->crc;
}
