/*
 * Detaches platform logging from the system log for the rest of the program.
 */
#include "support/BenchmarkProgram.h"

#include "platform/log/Log.h"

namespace support {

void startBenchmarkProgram() { platform::logging::log().detachSystemLog(); }

}  // namespace support
