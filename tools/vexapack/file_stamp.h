// The DOS date and time that vexapack build gives a file.
#ifndef VEXA_TOOLS_VEXAPACK_FILE_STAMP_H
#define VEXA_TOOLS_VEXAPACK_FILE_STAMP_H

#include <ctime>

#include "format/dos_date.h"
#include "tools/vexapack/build_installer.h"

namespace vexapack {

// The stamp of a file modified at mtime: options.date for every file when
// given, else mtime in local time, or in UTC and no later than
// options.sourceDateEpoch when that is given.
DosStamp FileStamp(const BuildOptions& options, std::time_t mtime);

}  // namespace vexapack

#endif
