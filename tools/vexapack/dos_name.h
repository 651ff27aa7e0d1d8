// DOS names and DOS dates for files going into an installer.
#ifndef VEXA_TOOLS_VEXAPACK_DOS_NAME_H
#define VEXA_TOOLS_VEXAPACK_DOS_NAME_H

#include <cstdint>
#include <ctime>
#include <string>

namespace vexapack {

// The DOS name of a host file name: hostName upper-cased, when it is a valid
// 8.3 name (a base of 1 to 8 characters, optionally a dot and an extension
// of 1 to 3, only ASCII letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~,
// and not a device name such as CON or LPT1). Never shortens: false with
// the reason in why when the name does not fit.
bool DosFileName(const std::string& hostName, std::string* dosName, std::string* why);

// A DOS packed time and date.
struct DosStamp {
  uint16_t time = 0, date = 0;
};

// The local time t in DOS form, seconds rounded down to 2-second steps;
// times before 1980 become 1 January 1980 00:00:00, times after 2107 the
// last moment of 2107.
DosStamp ToDosStamp(std::time_t t);
// The same in UTC, for output that must not depend on the time zone.
DosStamp ToDosStampUtc(std::time_t t);
// "YYYY-MM-DDTHH:MM:SS" (a real date, 1980 to 2107) as a DOS stamp, odd
// seconds rounded down. False with the reason in why.
bool ParseDosStamp(const std::string& text, DosStamp* stamp, std::string* why);
// The local time that a DOS stamp stands for.
std::time_t FromDosStamp(DosStamp stamp);
// "YYYY-MM-DD HH:MM:SS" as the stamp's fields say, unchecked.
std::string FormatDosStamp(DosStamp stamp);

}  // namespace vexapack

#endif
