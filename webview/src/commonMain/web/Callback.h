#pragma once
// A function value with identity, like a closure object: copies share the identity, two
// callbacks made from the same code are still different, and an empty one stands for "none".
// It can therefore serve as a compared field of a value or a key of an effect.
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace webview {

template <class... Args>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, Callback> && !std::same_as<std::remove_cvref_t<F>, std::nullptr_t> &&
                 std::invocable<std::remove_cvref_t<F>&, Args...>)
    Callback(F&& function) {
        // An empty std::function or a null function pointer holds no code: the callback is none.
        std::function<void(Args...)> code(std::forward<F>(function));
        if (code) function_ = std::make_shared<const std::function<void(Args...)>>(std::move(code));
    }

    explicit operator bool() const { return function_ != nullptr; }

    // Throws std::bad_function_call when empty.
    void operator()(Args... args) const {
        if (!function_) throw std::bad_function_call();
        (*function_)(std::forward<Args>(args)...);
    }

    bool operator==(const Callback&) const = default;

    // 0 when empty, as an absent field hashes.
    std::int32_t hashCode() const {
        const auto address = reinterpret_cast<std::uintptr_t>(function_.get());
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(address ^ (address >> 32)));
    }

    // "null" when empty, else "Callback@" and the identity hash in hexadecimal.
    std::string toString() const {
        if (!function_) return "null";
        char hex[8];
        const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(hashCode()), 16).ptr;
        return "Callback@" + std::string(hex, end);
    }

private:
    std::shared_ptr<const std::function<void(Args...)>> function_;
};

}  // namespace webview

template <class... Args>
struct std::hash<webview::Callback<Args...>> {
    std::size_t operator()(const webview::Callback<Args...>& callback) const {
        return static_cast<std::size_t>(callback.hashCode());
    }
};
