#include "harness/PrivateDisplay.h"

#include <stdexcept>

namespace harness {

PrivateDisplay::PrivateDisplay(const std::string& logPath)
    : server_(std::make_unique<Subprocess>(SpawnOptions{
          .argv = {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
          .outputPath = logPath,
          .pipeStandardOutput = true})) {
    // The server picks a free display and names it once it accepts clients; on a loaded machine
    // that can take a while.
    const auto number = server_->readOutputLine(std::chrono::minutes(1));
    if (!number || number->empty()) throw std::runtime_error("Xvfb did not start; see " + logPath);
    name_ = ":" + *number;
}

}  // namespace harness
