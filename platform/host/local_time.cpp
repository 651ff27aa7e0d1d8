/*
 * Converts between time_t and packed DOS stamps in the host's local time zone, and formats a stamp
 * as text.
 */
#include "platform/host/local_time.h"

#include <cstdio>
#include <cstring>

namespace host {

DosStamp ToDosStamp(std::time_t t) {
  struct tm tm;
  // localtime_r returns null for a time it cannot break down; 1979 lies before 1980, the first
  // year a DOS date can hold.
  if (!localtime_r(&t, &tm)) return PackDosStamp(DosDateTime{1979, 1, 1, 0, 0, 0});
  return PackDosStamp(DosDateTime{tm.tm_year + 1900, static_cast<int16_t>(tm.tm_mon + 1),
                                  static_cast<int16_t>(tm.tm_mday), static_cast<int16_t>(tm.tm_hour),
                                  static_cast<int16_t>(tm.tm_min), static_cast<int16_t>(tm.tm_sec)});
}

std::time_t FromDosStamp(DosStamp stamp) {
  DosDateTime d = UnpackDosStamp(stamp);
  struct tm tm;
  std::memset(&tm, 0, sizeof tm);
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  // -1 lets mktime work out whether daylight saving applies on that date; 0 would put summer times
  // an hour off.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string FormatDosStamp(DosStamp stamp) {
  DosDateTime d = UnpackDosStamp(stamp);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(d.year), d.month, d.day,
                d.hour, d.minute, d.second);
  return text;
}

}  // namespace host
