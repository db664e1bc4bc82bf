#pragma once
// A script's completion as the web view hands it on: the value as Foundation objects (text, number,
// Boolean number, null, array, dictionary; undefined is no result), or an error in "WKErrorDomain".
// A value no Foundation object can stand for gets the unsupported-result error: one that contains
// itself, one nested deeper than maximumScriptResultNesting arrays and objects, and one with more than
// maximumScriptResultValues values, a value reached twice counting twice (a text counts once, however
// long).
#include <cstddef>
#include <memory>

#include <jsc/jsc.h>

#include "ErrorMapping.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

namespace platform::webkit::gtk {

inline constexpr std::size_t maximumScriptResultNesting = 256;
inline constexpr std::size_t maximumScriptResultValues = 1'000'000;

struct ScriptOutcome {
    foundation::id result;
    std::shared_ptr<foundation::NSError> error;
};

// The error when there is one; else the value (nil for undefined).
ScriptOutcome scriptOutcome(JSCValue* value, const GError* error);

}  // namespace platform::webkit::gtk
