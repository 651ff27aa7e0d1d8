/*
 * Ties os-level stop catching to an object's lifetime; the object holds no state.
 */
#include "tools/vexarun/stop_signals.h"

#include "host_common/os/os.h"

namespace vexarun {

StopSignals::StopSignals() { os::CatchStops(); }
StopSignals::~StopSignals() { os::ReleaseStops(); }
int StopSignals::Caught() const { return os::StopCaught(); }

}  // namespace vexarun
