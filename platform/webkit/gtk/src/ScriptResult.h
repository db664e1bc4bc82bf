#pragma once
// A script's completion as the web view hands it on: the value as Foundation objects (text, number,
// Boolean number, null, array, dictionary; undefined is no result), or an error in "WKErrorDomain".
// A value no Foundation object can stand for gets the unsupported-result error: one that contains
// itself, one nested deeper than maximumScriptResultNesting arrays and objects, one with more than
// maximumScriptResultValues values or with texts of more than maximumScriptResultTextBytes bytes in
// all (a value reached twice counts twice, as whoever reads the result meets it twice), and one the
// process has no memory left to copy.
#include <cstddef>
#include <memory>

#include <jsc/jsc.h>

#include "ErrorMapping.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

namespace platform::webkit::gtk {

inline constexpr std::size_t maximumScriptResultNesting = 256;
inline constexpr std::size_t maximumScriptResultValues = 1'000'000;
inline constexpr std::size_t maximumScriptResultTextBytes = std::size_t{512} << 20;

struct ScriptOutcome {
    foundation::id result;
    std::shared_ptr<foundation::NSError> error;
};

// The error when there is one; else the value (nil for undefined). Never throws: it runs inside
// WebKit's callback, where nothing may unwind.
ScriptOutcome scriptOutcome(JSCValue* value, const GError* error);

}  // namespace platform::webkit::gtk
