// DOS packed dates and times: the date as (year - 1980) << 9 | month << 5 |
// day, the time as hour << 11 | minute << 5 | seconds / 2. The one place for
// the packing in the host engine and the tools; freestanding.
#ifndef VEXA_FORMAT_DOS_DATE_H
#define VEXA_FORMAT_DOS_DATE_H

#include <stdint.h>

struct DosStamp {
  uint16_t time = 0, date = 0;
};

// The fields of a moment, as a calendar shows them.
struct DosDateTime {
  int32_t year;          // 1980..2107 in a stamp
  int16_t month, day;    // 1-12, 1-31
  int16_t hour, minute;  // 0-23, 0-59
  int16_t second;        // 0-59; a stamp keeps even seconds
};

// The stamp of t, seconds rounded down to 2-second steps; a moment before
// 1980 becomes 1 January 1980 00:00:00, one after 2107 the last moment of
// 2107. The other fields are taken as they are.
inline DosStamp PackDosStamp(const DosDateTime& t) {
  if (t.year < 1980) return DosStamp{0, (0 << 9) | (1 << 5) | 1};
  if (t.year > 2107) return DosStamp{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  DosStamp s;
  s.time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  s.date = static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  return s;
}

// The fields a stamp holds, unchecked (a month of 0 or 15 stays so).
inline DosDateTime UnpackDosStamp(DosStamp s) {
  DosDateTime t;
  t.year = 1980 + (s.date >> 9);
  t.month = static_cast<int16_t>((s.date >> 5) & 15);
  t.day = static_cast<int16_t>(s.date & 31);
  t.hour = static_cast<int16_t>(s.time >> 11);
  t.minute = static_cast<int16_t>((s.time >> 5) & 63);
  t.second = static_cast<int16_t>((s.time & 31) * 2);
  return t;
}

#endif
