#pragma once
// One navigation of a web view, as handed to its navigation delegate. Opaque.
#include "platform/foundation/NSObject.h"

namespace platform::webkit {

class WKNavigation : public foundation::NSObject {};

}  // namespace platform::webkit
