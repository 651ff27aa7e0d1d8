#include "host_common/local_time.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "host_common/os/os.h"

namespace host {

namespace {

DosStamp FromFields(const struct tm* tm) {
  // localtime_r and gmtime_r give null for a time whose year does not fit; 1979 then packs as the
  // earliest stamp, by PackDosStamp's clamp to 1980.
  if (!tm) return PackDosStamp(DosDateTime{1979, 1, 1, 0, 0, 0});
  return PackDosStamp(DosDateTime{tm->tm_year + 1900, static_cast<int16_t>(tm->tm_mon + 1),
                                  static_cast<int16_t>(tm->tm_mday), static_cast<int16_t>(tm->tm_hour),
                                  static_cast<int16_t>(tm->tm_min), static_cast<int16_t>(tm->tm_sec)});
}

}  // namespace

DosStamp ToDosStamp(std::time_t t) {
  struct tm tm;
  return FromFields(os::LocalTime(t, &tm) ? &tm : nullptr);
}

DosStamp ToDosStampUtc(std::time_t t) {
  struct tm tm;
  return FromFields(os::UtcTime(t, &tm) ? &tm : nullptr);
}

// The reason is set first, so that each early return carries it, and cleared on success; stamp is
// written only then.
bool ParseDosStamp(const std::string& text, DosStamp* stamp, std::string* why) {
  *why = "'" + text + "' is not a date YYYY-MM-DDTHH:MM:SS from 1980 to 2107";
  // Year, month, day, hour, minute, second: fixed widths, fixed separators.
  int f[6];
  const char kSeparators[] = "--T::";
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    size_t width = i == 0 ? 4 : 2;
    if (at + width > text.size()) return false;
    for (size_t k = at; k < at + width; ++k)
      if (text[k] < '0' || text[k] > '9') return false;
    std::from_chars(text.data() + at, text.data() + at + width, f[i]);
    at += width;
    // The test also steps past the separator; the sixth field has none.
    if (i < 5 && (at >= text.size() || text[at++] != kSeparators[i])) return false;
  }
  if (at != text.size()) return false;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year, but 2100, also in range, is not: it divides by 100 and not by 400.
  bool leap = f[0] % 4 == 0 && (f[0] % 100 != 0 || f[0] % 400 == 0);
  // The month's range is tested before it indexes kDays.
  if (f[0] < 1980 || f[0] > 2107 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > kDays[f[1] - 1] ||
      (f[1] == 2 && f[2] == 29 && !leap) || f[3] > 23 || f[4] > 59 || f[5] > 59)
    return false;
  *stamp = PackDosStamp(DosDateTime{f[0], static_cast<int16_t>(f[1]), static_cast<int16_t>(f[2]),
                                    static_cast<int16_t>(f[3]), static_cast<int16_t>(f[4]),
                                    static_cast<int16_t>(f[5])});
  why->clear();
  return true;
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
  tm.tm_isdst = -1;
  return os::FromLocalTime(&tm);
}

std::string FormatDosStamp(DosStamp stamp) {
  DosDateTime d = UnpackDosStamp(stamp);
  // Room for any value of the fields' types (11 characters for the year, 6
  // for each other field), so that the compiler can prove nothing is cut.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(d.year), d.month, d.day,
                d.hour, d.minute, d.second);
  return text;
}

}  // namespace host
