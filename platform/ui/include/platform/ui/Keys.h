#pragma once
// A list of values that, with a call site, tell one group (or remembered value) from another.
// Values compare with ==; character strings are kept as std::string.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform::ui {

class Keys {
public:
    Keys() = default;

    template <class... Values>
    static Keys of(Values&&... values) {
        Keys keys;
        (keys.add(std::forward<Values>(values)), ...);
        return keys;
    }

    bool empty() const { return values_.empty(); }
    bool operator==(const Keys& other) const;

private:
    struct Value {
        virtual ~Value() = default;
        virtual bool equals(const Value& other) const = 0;
    };
    template <class T>
    struct Held final : Value {
        explicit Held(T v) : value(std::move(v)) {}
        bool equals(const Value& other) const override {
            auto* same = dynamic_cast<const Held*>(&other);
            return same && same->value == value;
        }
        T value;
    };

    template <class V>
    void add(V&& value) {
        using T = std::decay_t<V>;
        if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
            values_.push_back(std::make_shared<Held<std::string>>(std::string(value)));
        else
            values_.push_back(std::make_shared<Held<T>>(std::forward<V>(value)));
    }

    // Shared so that Keys copy cheaply; the values themselves are never changed.
    std::vector<std::shared_ptr<const Value>> values_;
};

template <class... Values>
Keys keys(Values&&... values) {
    return Keys::of(std::forward<Values>(values)...);
}

}  // namespace platform::ui
