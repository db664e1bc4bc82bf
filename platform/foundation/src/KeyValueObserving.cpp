// Registrations are kept in order and matched by the observer's address, so a registration whose
// observer is gone can still be removed and never fires. A change collects the live observers first
// and calls them afterwards: an observer that removes itself or others mid-notification does not
// disturb the walk, and each registration present at the change is called once.
#include <algorithm>
#include <stdexcept>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSObject.h"

namespace platform::foundation {

void NSObject::addObserver(const id& observer, const std::string& keyPath, NSKeyValueObservingOptions options,
                           void* context) {
    if (!observer) return;
    registrations_.push_back({observer, observer.get(), keyPath, options, context});
}

void NSObject::removeObserver(const id& observer, const std::string& keyPath) {
    auto found = std::ranges::find_if(registrations_, [&](const Registration& registration) {
        return registration.observerAddress == observer.get() && registration.keyPath == keyPath;
    });
    if (found == registrations_.end())
        throw std::invalid_argument("cannot remove an observer for the key path \"" + keyPath +
                                    "\" because it is not registered as an observer");
    registrations_.erase(found);
}

void NSObject::observeValueForKeyPath(const std::optional<std::string>&, const id&, const std::shared_ptr<NSDictionary>&,
                                      void*) {}

void NSObject::didChangeValueForKey(const std::string& keyPath, const id& newValue) {
    struct Call {
        id observer;
        NSKeyValueObservingOptions options;
        void* context;
    };
    std::vector<Call> calls;
    for (const auto& registration : registrations_) {
        if (registration.keyPath != keyPath) continue;
        if (auto observer = registration.observer.lock()) calls.push_back({observer, registration.options, registration.context});
    }
    if (calls.empty()) return;

    auto self = shared_from_this();
    auto kind = NSNumber::numberWithLongLong(NSKeyValueChangeSetting);
    auto withNew = std::make_shared<NSDictionary>(std::map<std::string, id>{
        {NSKeyValueChangeKindKey, kind}, {NSKeyValueChangeNewKey, newValue ? newValue : NSNull::null()}});
    auto kindOnly = std::make_shared<NSDictionary>(std::map<std::string, id>{{NSKeyValueChangeKindKey, kind}});
    for (const auto& call : calls) {
        const auto& change = (call.options & NSKeyValueObservingOptionNew) ? withNew : kindOnly;
        call.observer->observeValueForKeyPath(keyPath, self, change, call.context);
    }
}

}  // namespace platform::foundation
