#include "platform/foundation/NSNull.h"

namespace platform::foundation {

// The instance is built once on the first call, as C++ does for function-local statics, so every
// caller gets the same pointer.
std::shared_ptr<NSNull> NSNull::null() {
    static const auto instance = std::make_shared<NSNull>();
    return instance;
}

}  // namespace platform::foundation
