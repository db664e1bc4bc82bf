#include "ScriptResult.h"

#include <map>
#include <string>
#include <vector>

#include <webkit/webkit.h>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/glib/Owned.h"

namespace platform::webkit::gtk {

using namespace foundation;

namespace {

std::string textOf(JSCValue* value) {
    glib::Owned<char> text(jsc_value_to_string(value));
    return text ? text.get() : "";
}

id objectFrom(JSCValue* value) {
    if (jsc_value_is_undefined(value)) return nullptr;
    if (jsc_value_is_null(value)) return NSNull::null();
    if (jsc_value_is_boolean(value)) return NSNumber::numberWithBool(jsc_value_to_boolean(value));
    if (jsc_value_is_number(value)) return NSNumber::numberWithDouble(jsc_value_to_double(value));
    if (jsc_value_is_string(value)) return NSString::stringWithString(textOf(value));
    if (jsc_value_is_array(value)) {
        auto length = glib::adopt(jsc_value_object_get_property(value, "length"));
        auto count = static_cast<guint>(jsc_value_to_int32(length.get()));
        std::vector<id> elements;
        for (guint index = 0; index < count; ++index) {
            auto element = glib::adopt(jsc_value_object_get_property_at_index(value, index));
            id object = objectFrom(element.get());
            elements.push_back(object ? object : NSNull::null());
        }
        return NSArray::arrayWithArray(std::move(elements));
    }
    std::map<std::string, id> entries;
    glib::Owned<char*> names(jsc_value_object_enumerate_properties(value));
    for (GStrv name = names.get(); name && *name; ++name) {
        auto property = glib::adopt(jsc_value_object_get_property(value, *name));
        if (id object = objectFrom(property.get())) entries[*name] = object;
    }
    return NSDictionary::dictionaryWithDictionary(std::move(entries));
}

}  // namespace

ScriptOutcome scriptOutcome(JSCValue* value, const GError* error) {
    if (error) {
        std::int64_t code = error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code == WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT
                                ? WKErrorJavaScriptResultTypeIsUnsupported
                                : WKErrorJavaScriptExceptionOccurred;
        return {nullptr, NSError::errorWithDomain(WKErrorDomain, code, std::string(error->message))};
    }
    return {objectFrom(value), nullptr};
}

}  // namespace platform::webkit::gtk
