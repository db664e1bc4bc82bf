#pragma once
// An immutable map from text keys to objects.
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSDictionary : public NSObject {
public:
    explicit NSDictionary(std::map<std::string, id> entries = {}) : entries_(std::move(entries)) {}
    static std::shared_ptr<NSDictionary> dictionaryWithDictionary(std::map<std::string, id> entries);

    // nil when the key is absent.
    id objectForKey(const std::string& key) const;
    std::size_t count() const { return entries_.size(); }
    const std::map<std::string, id>& entries() const { return entries_; }

    std::string description() const override;
    bool isEqual(const NSObject& other) const override;

private:
    std::map<std::string, id> entries_;
};

}  // namespace platform::foundation
