#pragma once
// An X server of one's own, so that no other program's window can cover the one being looked at.
#include <memory>
#include <string>

#include "harness/Subprocess.h"

namespace harness {

class PrivateDisplay {
public:
    // Starts Xvfb with one 1280 × 1024 screen of 24 bits; throws std::runtime_error if it will not come up.
    explicit PrivateDisplay(const std::string& logPath);

    const std::string& name() const { return name_; }  // for DISPLAY, e.g. ":7"

private:
    std::unique_ptr<Subprocess> server_;
    std::string name_;
};

}  // namespace harness
