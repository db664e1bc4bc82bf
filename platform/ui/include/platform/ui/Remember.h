#pragma once
// Values kept across runs of a group, in the group's slots, taken in call order. A group takes the
// same number of slots on every run, so anything conditional belongs in a group of its own.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/ui/Keys.h"

namespace platform::ui {

// A remembered value deriving from this is told when its place is applied and when it leaves.
class RememberObserver {
public:
    virtual ~RememberObserver() = default;
    virtual void onRemembered() {}
    virtual void onForgotten() {}
};

namespace detail {

struct Slot {
    virtual ~Slot() = default;
    virtual RememberObserver* observer() = 0;
    Keys keys;
    bool remembered = false;  // its place was applied
};

template <class T>
struct SlotOf final : Slot {
    template <class F>
    explicit SlotOf(F& factory) : value(factory()) {}
    RememberObserver* observer() override {
        if constexpr (std::is_base_of_v<RememberObserver, T>)
            return &value;
        else
            return nullptr;
    }
    T value;
};

// The running group's next slot: its value when it is kept, or null when the caller must make it
// (first run, or keys that differ from the previous run's; the old value then leaves).
struct SlotClaim {
    Slot* kept;
    std::size_t index;
};
SlotClaim claimSlot(const Keys* keys);
Slot& fillSlot(std::size_t index, std::unique_ptr<Slot> slot);
[[noreturn]] void throwSlotTypeChanged();

template <class F>
auto& remember(const Keys* keys, F& factory) {
    using T = std::remove_cvref_t<std::invoke_result_t<F&>>;
    auto [slot, index] = claimSlot(keys);
    if (!slot) {
        auto made = std::make_unique<SlotOf<T>>(factory);
        if (keys) made->keys = *keys;
        slot = &fillSlot(index, std::move(made));
    }
    auto* typed = dynamic_cast<SlotOf<T>*>(slot);
    if (!typed) throwSlotTypeChanged();
    return typed->value;
}

}  // namespace detail

// The value `factory` made on the group's first run; its address is stable while its place lives.
template <class F>
auto& remember(F&& factory) {
    return detail::remember(nullptr, factory);
}

// Made anew whenever `keys` differ from the previous run's.
template <class F>
auto& remember(Keys keys, F&& factory) {
    return detail::remember(&keys, factory);
}

// A task scope (main dispatcher) bound to this place: cancelled when the place leaves the UI.
coroutines::CoroutineScope rememberTaskScope();

}  // namespace platform::ui
