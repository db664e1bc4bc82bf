/*
 * Detaches the program's log from the machine's system log.
 */
#include "harness/BenchmarkProgram.h"

#include "platform/log/Log.h"

namespace harness {

void startBenchmarkProgram() { platform::logging::log().detachSystemLog(); }

}  // namespace harness
