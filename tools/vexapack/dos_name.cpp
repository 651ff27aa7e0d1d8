#include "tools/vexapack/dos_name.h"

#include <cstdio>
#include <cstring>

namespace vexapack {
namespace {

bool DosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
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

DosStamp ToDosStamp(std::time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return DosStamp{0, (0 << 9) | (1 << 5) | 1};
  if (tm.tm_year > 207) return DosStamp{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  DosStamp s;
  s.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  s.date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  return s;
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
