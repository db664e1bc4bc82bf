#pragma once
// A script's completion as the web view hands it on: the value as Foundation objects (text, number,
// Boolean number, null, array, dictionary; undefined is no result), or an error in "WKErrorDomain".
#include <memory>

#include <jsc/jsc.h>

#include "ErrorMapping.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

namespace platform::webkit::gtk {

struct ScriptOutcome {
    foundation::id result;
    std::shared_ptr<foundation::NSError> error;
};

// The error when there is one; else the value (nil for undefined).
ScriptOutcome scriptOutcome(JSCValue* value, const GError* error);

}  // namespace platform::webkit::gtk
