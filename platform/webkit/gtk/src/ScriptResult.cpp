#include "ScriptResult.h"

#include <algorithm>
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

struct Unsupported {};

// What a converted value costs: each value counts, and each text by its size as well.
struct Cost {
    std::size_t values = 0;
    std::size_t textBytes = 0;

    Cost& operator+=(const Cost& other) {
        values += other.values;
        textBytes += other.textBytes;
        return *this;
    }
};

// Converts depth first, holding every array and object on the way down (to see a value that contains
// itself) and every value converted but a scalar (so a value reached again is converted once, a text
// copied once however often a page places it; WebKit gives the same JSCValue for the same value while
// it is held). A value reached again costs again: the result holds it once more.
class Conversion {
public:
    // Throws Unsupported.
    id convert(JSCValue* value) { return convert(value, 0).object; }

private:
    struct Converted {
        id object;
        Cost cost;
    };

    Converted convert(JSCValue* value, std::size_t depth) {
        spend({1, 0});
        if (jsc_value_is_undefined(value)) return {nullptr, {1, 0}};
        if (jsc_value_is_null(value)) return {NSNull::null(), {1, 0}};
        if (jsc_value_is_boolean(value)) return {NSNumber::numberWithBool(jsc_value_to_boolean(value)), {1, 0}};
        if (jsc_value_is_number(value)) return {NSNumber::numberWithDouble(jsc_value_to_double(value)), {1, 0}};
        if (auto found = converted_.find(value); found != converted_.end()) {
            spend({found->second.cost.values - 1, found->second.cost.textBytes});
            return found->second;
        }
        Converted result;
        if (jsc_value_is_string(value)) {
            result = convertText(value);
        } else {
            if (depth == maximumScriptResultNesting || std::ranges::find(path_, value) != path_.end()) throw Unsupported{};
            path_.push_back(value);
            result = jsc_value_is_array(value) ? convertArray(value, depth) : convertObject(value, depth);
            path_.pop_back();
        }
        held_.push_back(glib::retain(value));
        converted_.emplace(value, result);
        return result;
    }

    Converted convertText(JSCValue* text) {
        // By its length: a NUL is a character of the text like any other.
        glib::Owned<GBytes> bytes(jsc_value_to_string_as_bytes(text));
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        spend({0, size});
        return {NSString::stringWithString(std::string(data ? data : "", size)), {1, size}};
    }

    Converted convertArray(JSCValue* array, std::size_t depth) {
        auto length = glib::adopt(jsc_value_object_get_property(array, "length"));
        const double count = jsc_value_to_double(length.get());
        Converted result{nullptr, {1, 0}};
        std::vector<id> elements;
        for (double index = 0; index < count; ++index) {
            auto element = glib::adopt(jsc_value_object_get_property_at_index(array, static_cast<guint>(index)));
            auto converted = convert(element.get(), depth + 1);
            elements.push_back(converted.object ? converted.object : NSNull::null());
            result.cost += converted.cost;
        }
        result.object = NSArray::arrayWithArray(std::move(elements));
        return result;
    }

    Converted convertObject(JSCValue* object, std::size_t depth) {
        Converted result{nullptr, {1, 0}};
        std::map<std::string, id> entries;
        glib::Owned<char*> names(jsc_value_object_enumerate_properties(object));
        for (GStrv name = names.get(); name && *name; ++name) {
            auto property = glib::adopt(jsc_value_object_get_property(object, *name));
            auto converted = convert(property.get(), depth + 1);
            if (converted.object) entries[*name] = converted.object;
            result.cost += converted.cost;
        }
        result.object = NSDictionary::dictionaryWithDictionary(std::move(entries));
        return result;
    }

    void spend(const Cost& cost) {
        if (cost.values > left_.values || cost.textBytes > left_.textBytes) throw Unsupported{};
        left_.values -= cost.values;
        left_.textBytes -= cost.textBytes;
    }

    Cost left_{maximumScriptResultValues, maximumScriptResultTextBytes};
    std::vector<JSCValue*> path_;
    std::map<JSCValue*, Converted> converted_;
    std::vector<glib::Owned<JSCValue>> held_;
};

}  // namespace

ScriptOutcome scriptOutcome(JSCValue* value, const GError* error) {
    if (error) {
        std::int64_t code = error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code == WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT
                                ? WKErrorJavaScriptResultTypeIsUnsupported
                                : WKErrorJavaScriptExceptionOccurred;
        return {nullptr, NSError::errorWithDomain(WKErrorDomain, code, std::string(error->message))};
    }
    try {
        return {Conversion().convert(value), nullptr};
    } catch (const Unsupported&) {
    } catch (const std::exception&) {
        // Memory ran out on a result within the budgets: it is unsupported all the same, and nothing
        // unwinds into WebKit, which called for it.
    }
    return {nullptr, NSError::errorWithDomain(WKErrorDomain, WKErrorJavaScriptResultTypeIsUnsupported,
                                              std::string("JavaScript execution returned a result of an unsupported type"))};
}

}  // namespace platform::webkit::gtk
