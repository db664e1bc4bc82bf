#pragma once
// The root object of the object runtime: identity, a printable description and key-value observing.
// Objects live in shared_ptr (`id`); observers are held weakly, so a released observer is skipped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class NSObject;
class NSDictionary;
using id = std::shared_ptr<NSObject>;

using NSKeyValueObservingOptions = std::uint32_t;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionNew = 1;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionOld = 2;

// Keys of a change record.
inline constexpr const char* NSKeyValueChangeNewKey = "new";
inline constexpr const char* NSKeyValueChangeKindKey = "kind";
inline constexpr std::int64_t NSKeyValueChangeSetting = 1;

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    virtual ~NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    virtual std::string description() const;
    // Identity unless a value type says otherwise; equal objects have equal hashes.
    virtual bool isEqual(const NSObject& other) const { return this == &other; }
    virtual std::size_t hash() const;

    // Each call is one registration: a key path registered twice notifies twice.
    void addObserver(const id& observer, const std::string& keyPath, NSKeyValueObservingOptions options,
                     void* context);
    // Removes the oldest registration of (observer, keyPath); throws std::invalid_argument when there
    // is none, as removing an unregistered observer is a programming error.
    void removeObserver(const id& observer, const std::string& keyPath);

    // Called on the observer for each change of an observed key path.
    virtual void observeValueForKeyPath(const std::optional<std::string>& keyPath, const id& object,
                                        const std::shared_ptr<NSDictionary>& change, void* context);

protected:
    // Announces a new value of a key path to its live observers (nil is announced as NSNull).
    void didChangeValueForKey(const std::string& keyPath, const id& newValue);

private:
    struct Registration {
        std::weak_ptr<NSObject> observer;
        const NSObject* observerAddress;
        std::string keyPath;
        NSKeyValueObservingOptions options;
        void* context;
    };
    std::vector<Registration> registrations_;
};

}  // namespace platform::foundation
