#pragma once
// The phase of page loading of one web view, a closed family held by value.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "web/ValueSupport.h"

namespace webview {

class LoadingState {
public:
    struct Initializing {
        bool operator==(const Initializing&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    // The web engine's estimated progress, 0.0 to 1.0; any float is kept as given.
    struct Loading {
        float progress;

        // By bit pattern, so that a state cell sees 0.0 -> -0.0 as a change and an identical NaN as none.
        bool operator==(const Loading& other) const;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct Finished {
        bool operator==(const Finished&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    template <values::OneOf<Initializing, Loading, Finished> Member>
    LoadingState(Member member) : member_(std::move(member)) {}

    template <class Member>
    bool is() const { return std::holds_alternative<Member>(member_); }
    template <class Member>
    const Member* get_if() const { return std::get_if<Member>(&member_); }

    bool operator==(const LoadingState&) const = default;
    std::int32_t hashCode() const { return values::memberHash(member_); }
    std::string toString() const { return values::memberText(member_); }

private:
    std::variant<Initializing, Loading, Finished> member_;
};

}  // namespace webview

template <>
struct std::hash<webview::LoadingState> {
    std::size_t operator()(const webview::LoadingState& state) const { return static_cast<std::size_t>(state.hashCode()); }
};
