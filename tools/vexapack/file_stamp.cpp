/*
 * Settles a file's stamp: a date option that parses wins outright, a negative sourceDateEpoch
 * means none was given, and otherwise the earlier of the two times counts.
 */
#include "tools/vexapack/file_stamp.h"

#include <algorithm>

#include "host_common/local_time.h"

namespace vexapack {

DosStamp FileStamp(const BuildOptions& options, std::time_t mtime) {
  DosStamp stamp;
  std::string why;
  if (!options.date.empty() && host::ParseDosStamp(options.date, &stamp, &why)) return stamp;
  if (options.sourceDateEpoch < 0) return host::ToDosStamp(mtime);
  return host::ToDosStampUtc(std::min<std::time_t>(mtime, static_cast<std::time_t>(options.sourceDateEpoch)));
}

}  // namespace vexapack
