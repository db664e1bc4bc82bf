#pragma once
// The object that stands for nil inside collections and change records.
#include <memory>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSNull : public NSObject {
public:
    static std::shared_ptr<NSNull> null();
    std::string description() const override { return "<null>"; }
    bool isEqual(const NSObject& other) const override { return dynamic_cast<const NSNull*>(&other) != nullptr; }
    std::size_t hash() const override { return 0; }
};

}  // namespace platform::foundation
