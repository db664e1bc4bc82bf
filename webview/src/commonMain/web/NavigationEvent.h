#pragma once
// One command for a web view on its way from the navigator to the web view, a closed family
// held by value. Events are immutable once made. Only the navigator makes and reads them: the
// family lives in the component's detail namespace, out of its users' way.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "web/Callback.h"
#include "web/ValueSupport.h"

namespace webview::detail {

class NavigationEvent {
public:
    struct Back {
        bool operator==(const Back&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct Forward {
        bool operator==(const Forward&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct Reload {
        bool operator==(const Reload&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct StopLoading {
        bool operator==(const StopLoading&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct LoadUrl {
        std::string url;
        HttpHeaders additionalHttpHeaders;

        bool operator==(const LoadUrl&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    // mimeType precedes encoding here, unlike in WebContent::Data.
    struct LoadHtml {
        std::string html;
        std::optional<std::string> baseUrl;
        std::optional<std::string> mimeType;
        std::optional<std::string> encoding;
        std::optional<std::string> historyUrl;

        bool operator==(const LoadHtml&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct PostUrl {
        std::string url;
        Bytes postData;

        bool operator==(const PostUrl&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    // The callback, when given, receives the script's result or error text.
    struct EvaluateJavaScript {
        std::string script;
        Callback<std::string> callback;

        bool operator==(const EvaluateJavaScript&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    template <values::OneOf<Back, Forward, Reload, StopLoading, LoadUrl, LoadHtml, PostUrl, EvaluateJavaScript> Member>
    NavigationEvent(Member member) : member_(std::move(member)) {}

    template <class Member>
    bool is() const { return std::holds_alternative<Member>(member_); }
    template <class Member>
    const Member* get_if() const { return std::get_if<Member>(&member_); }

    bool operator==(const NavigationEvent&) const = default;
    std::int32_t hashCode() const { return values::memberHash(member_); }
    std::string toString() const { return values::memberText(member_); }

private:
    std::variant<Back, Forward, Reload, StopLoading, LoadUrl, LoadHtml, PostUrl, EvaluateJavaScript> member_;
};

}  // namespace webview::detail

template <>
struct std::hash<webview::detail::NavigationEvent> {
    std::size_t operator()(const webview::detail::NavigationEvent& event) const {
        return static_cast<std::size_t>(event.hashCode());
    }
};
