/*
 * Implements the factories, lookup, printing and equality of NSDictionary and NSArray. Both print
 * each value through describe, which shows a null entry as "(null)", and compare entries through
 * sameObject. Dictionaries compare key by key in sorted order, arrays position by position.
 */
#include <algorithm>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"

namespace platform::foundation {
namespace {

// Pointer equality covers two nulls and the same object; otherwise both must be non-null and
// isEqual decides.
bool sameObject(const id& a, const id& b) { return a == b || (a && b && a->isEqual(*b)); }

std::string describe(const id& object) { return object ? object->description() : "(null)"; }

}  // namespace

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithDictionary(std::map<std::string, id> entries) {
    return std::make_shared<NSDictionary>(std::move(entries));
}

id NSDictionary::objectForKey(const std::string& key) const {
    auto found = entries_.find(key);
    // An absent key gives nullptr rather than throwing.
    return found == entries_.end() ? nullptr : found->second;
}

std::string NSDictionary::description() const {
    std::string text = "{\n";
    // std::map walks keys in sorted order, so keys added as "b" then "a" print with "a" first.
    for (const auto& [key, value] : entries_) text += "    " + key + " = " + describe(value) + ";\n";
    return text + "}";
}

bool NSDictionary::isEqual(const NSObject& other) const {
    auto* dictionary = dynamic_cast<const NSDictionary*>(&other);
    // The ranges have sizes, so dictionaries with different entry counts are unequal before any
    // entry is compared.
    return dictionary && std::ranges::equal(entries_, dictionary->entries_, [](const auto& a, const auto& b) {
               return a.first == b.first && sameObject(a.second, b.second);
           });
}

std::shared_ptr<NSArray> NSArray::arrayWithArray(std::vector<id> objects) {
    return std::make_shared<NSArray>(std::move(objects));
}

std::string NSArray::description() const {
    std::string text = "(\n";
    for (std::size_t i = 0; i < objects_.size(); ++i)
        text += "    " + describe(objects_[i]) + (i + 1 < objects_.size() ? ",\n" : "\n");
    return text + ")";
}

bool NSArray::isEqual(const NSObject& other) const {
    auto* array = dynamic_cast<const NSArray*>(&other);
    return array && std::ranges::equal(objects_, array->objects_, sameObject);
}

}  // namespace platform::foundation
