/*
 * Checks host names against the DOS 8.3 rules and converts between times, text and packed DOS
 * stamps. Local time, UTC and parsed text all end in FromFields, which does the packing and holds
 * the range to 1980 through 2107. FromDosStamp and FormatDosStamp unpack the same bit fields, and
 * seconds come back even because a stamp counts them in twos.
 */
#include "tools/vexapack/dos_name.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace vexapack {
namespace {

bool DosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its string, so a NUL character has to be ruled out
  // first.
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// DOS opens these as devices whatever the extension: a file of that name
// could never be created.
bool DeviceName(const std::string& base) {
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1",  "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* device : kDevices)
    if (base == device) return true;
  return false;
}

}  // namespace

bool DosFileName(const std::string& hostName, std::string* dosName, std::string* why) {
  std::string upper;
  for (char c : hostName) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
  // Only the first dot splits the name, so A.B.C gives the extension "B.C", which passes the
  // length test and is caught by the search for a second dot.
  if (base.empty() || base.size() > 8 || (dot != std::string::npos && (ext.empty() || ext.size() > 3)) ||
      ext.find('.') != std::string::npos) {
    *why = "not a DOS 8.3 name (1 to 8 characters, optionally a dot and 1 to 3 more)";
    return false;
  }
  for (char c : base + ext)
    if (!DosNameChar(c)) {
      *why = "not a DOS 8.3 name (only letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~)";
      return false;
    }
  if (DeviceName(base)) {
    *why = "the DOS device name " + base + " cannot be a file name";
    return false;
  }
  *dosName = upper;
  return true;
}

namespace {

DosStamp FromFields(const struct tm* tm) {
  // Month and day count from 1, so the earliest stamp has date 33 (1 << 5 | 1), not 0. A null tm,
  // from a failed conversion, ends here too.
  if (!tm || tm->tm_year < 80) return DosStamp{0, (0 << 9) | (1 << 5) | 1};
  // The year has 7 bits: 127 above 1980 is 2107, which is tm_year 207.
  if (tm->tm_year > 207) return DosStamp{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  DosStamp s;
  // 13:45:31 packs as 13 << 11 | 45 << 5 | 15 = 28079 and reads back as 13:45:30.
  s.time = static_cast<uint16_t>((tm->tm_hour << 11) | (tm->tm_min << 5) | (tm->tm_sec / 2));
  s.date = static_cast<uint16_t>(((tm->tm_year - 80) << 9) | ((tm->tm_mon + 1) << 5) | tm->tm_mday);
  return s;
}

}  // namespace

DosStamp ToDosStamp(std::time_t t) {
  struct tm tm;
  return FromFields(localtime_r(&t, &tm));
}

DosStamp ToDosStampUtc(std::time_t t) {
  struct tm tm;
  return FromFields(gmtime_r(&t, &tm));
}

bool ParseDosStamp(const std::string& text, DosStamp* stamp, std::string* why) {
  *why = "'" + text + "' is not a date YYYY-MM-DDTHH:MM:SS from 1980 to 2107";
  int f[6];
  const char kSeparators[] = "--T::";
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    size_t width = i == 0 ? 4 : 2;
    if (at + width > text.size()) return false;
    // from_chars would take a minus sign, so "-123" has to be stopped here as a year.
    for (size_t k = at; k < at + width; ++k)
      if (text[k] < '0' || text[k] > '9') return false;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + width, f[i]);
    if (ec != std::errc() || end != text.data() + at + width) return false;
    at += width;
    // The index moves past the separator within the test itself; the last field has none after it.
    if (i < 5 && (at >= text.size() || text[at++] != kSeparators[i])) return false;
  }
  if (at != text.size()) return false;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = f[0] % 4 == 0 && (f[0] % 100 != 0 || f[0] % 400 == 0);
  // The month is tested before it indexes kDays, which allows 29 days in February; the leap test
  // then refuses 2023-02-29.
  if (f[0] < 1980 || f[0] > 2107 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > kDays[f[1] - 1] ||
      (f[1] == 2 && f[2] == 29 && !leap) || f[3] > 23 || f[4] > 59 || f[5] > 59)
    return false;
  // The fields are packed as written, with no time zone applied.
  struct tm tm = {};
  tm.tm_year = f[0] - 1900;
  tm.tm_mon = f[1] - 1;
  tm.tm_mday = f[2];
  tm.tm_hour = f[3];
  tm.tm_min = f[4];
  tm.tm_sec = f[5];
  *stamp = FromFields(&tm);
  why->clear();
  return true;
}

std::time_t FromDosStamp(DosStamp stamp) {
  struct tm tm;
  std::memset(&tm, 0, sizeof tm);
  tm.tm_year = (stamp.date >> 9) + 80;
  tm.tm_mon = ((stamp.date >> 5) & 15) - 1;
  tm.tm_mday = stamp.date & 31;
  tm.tm_hour = stamp.time >> 11;
  tm.tm_min = (stamp.time >> 5) & 63;
  tm.tm_sec = (stamp.time & 31) * 2;
  // A stamp does not record daylight saving time, so mktime is left to work it out for that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string FormatDosStamp(DosStamp stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", (stamp.date >> 9) + 1980,
                (stamp.date >> 5) & 15, stamp.date & 31, stamp.time >> 11, (stamp.time >> 5) & 63,
                (stamp.time & 31) * 2);
  return text;
}

}  // namespace vexapack
