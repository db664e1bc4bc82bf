#pragma once
// Observable state: cells and lists. A read while a UI scope runs subscribes that scope; a change
// wakes every subscriber (UI scopes re-run on the next frame, state streams get the new value).
#include <concepts>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::ui {

namespace detail {

class StateObject;

// Something woken when a state it read changes.
class StateReader {
public:
    StateReader() = default;
    virtual ~StateReader();
    StateReader(const StateReader&) = delete;
    StateReader& operator=(const StateReader&) = delete;

    void subscribe(const StateObject& state);
    void unsubscribeAll();

    virtual void onStateChanged() = 0;
    // The state was destroyed; it is no longer among this reader's reads.
    virtual void onStateDestroyed(const StateObject&) {}

private:
    friend class StateObject;
    std::unordered_set<const StateObject*> reads_;
};

// The reader that reads are recorded for (the innermost running restartable scope), or none.
StateReader* currentReader();
// Makes `reader` current until the returned previous one is put back.
StateReader* exchangeCurrentReader(StateReader* reader);

class StateObject {
public:
    StateObject() = default;
    ~StateObject();
    StateObject(const StateObject&) = delete;
    StateObject& operator=(const StateObject&) = delete;

protected:
    void recordRead() const {
        if (StateReader* reader = currentReader()) reader->subscribe(*this);
    }
    // Call after the new value is in place: readers woken here may look at it at once.
    void notifyChanged();

private:
    friend class StateReader;
    mutable std::unordered_set<StateReader*> readers_;
};

template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

}  // namespace detail

template <class T>
class MutableState : public detail::StateObject {
public:
    explicit MutableState(T initial) : value_(std::move(initial)) {}

    const T& get() const {
        recordRead();
        return value_;
    }
    // Untracked: subscribes nobody.
    const T& peek() const { return value_; }

    // A write equal to the held value (by ==; pointers by address) changes nothing and wakes nobody.
    void set(T value) {
        if (detail::sameValue(value, value_)) return;
        value_ = std::move(value);
        notifyChanged();
    }

private:
    T value_;
};

// An observable list; every mutation is a change.
template <class T>
class StateList : public detail::StateObject {
public:
    StateList() = default;

    void add(T value) {
        items_.push_back(std::move(value));
        notifyChanged();
    }
    void clear() {
        items_.clear();
        notifyChanged();
    }

    std::size_t size() const {
        recordRead();
        return items_.size();
    }
    const T& get(std::size_t index) const {
        recordRead();
        return items_.at(index);
    }
    std::vector<T> toVector() const {
        recordRead();
        return items_;
    }
    auto begin() const {
        recordRead();
        return items_.begin();
    }
    auto end() const {
        recordRead();
        return items_.end();
    }

private:
    std::vector<T> items_;
};

}  // namespace platform::ui
