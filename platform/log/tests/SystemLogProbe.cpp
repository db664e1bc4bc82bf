// Logs one line at each severity through the global logger as every program but a test program
// has it, for a test that reads them from a system log of its own.
#include "platform/log/Log.h"

int main() {
    auto& log = platform::logging::log();
    log.v([] { return "verbose"; });
    log.d([] { return "debug"; });
    log.i([] { return "info"; });
    log.w([] { return "warn"; });
    log.e([] { return "error"; });
    log.a([] { return "assert"; });
}
