// DOS stamps and the host's time: a file's modification time as the stamp
// DOS would give it, and back, in the host's local time zone as DOS keeps
// local time.
#ifndef VEXA_HOST_COMMON_LOCAL_TIME_H
#define VEXA_HOST_COMMON_LOCAL_TIME_H

#include <ctime>
#include <string>

#include "format/dos_date.h"

namespace host {

// The local time t in DOS form, clamped to 1980..2107 as PackDosStamp does.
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

}  // namespace host

#endif
