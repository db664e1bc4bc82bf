#pragma once
// What a web view is to show, a closed family held by value.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "web/ValueSupport.h"

namespace webview {

class IllegalStateException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class WebContent {
public:
    struct Url {
        std::string url;
        HttpHeaders additionalHttpHeaders;

        bool operator==(const Url&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    // An HTML document given as text; encoding precedes mimeType here, unlike in the HTML load.
    struct Data {
        std::string data;
        std::optional<std::string> baseUrl;
        std::string encoding;
        std::optional<std::string> mimeType;
        std::optional<std::string> historyUrl;

        bool operator==(const Data&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct Post {
        std::string url;
        Bytes postData;

        bool operator==(const Post&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    // Content driven by the navigator's commands alone. It stands for one process-wide singleton,
    // so every NavigatorOnly is that same object.
    struct NavigatorOnly {
        bool operator==(const NavigatorOnly&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    template <values::OneOf<Url, Data, Post, NavigatorOnly> Member>
    WebContent(Member member) : member_(std::move(member)) {}

    template <class Member>
    bool is() const { return std::holds_alternative<Member>(member_); }
    template <class Member>
    const Member* get_if() const { return std::get_if<Member>(&member_); }

    // The URL of a Url or Post, the base URL of a Data; throws IllegalStateException for NavigatorOnly.
    std::optional<std::string> getCurrentUrl() const;

    bool operator==(const WebContent&) const = default;
    std::int32_t hashCode() const { return values::memberHash(member_); }
    std::string toString() const { return values::memberText(member_); }

private:
    std::variant<Url, Data, Post, NavigatorOnly> member_;
};

}  // namespace webview

template <>
struct std::hash<webview::WebContent> {
    std::size_t operator()(const webview::WebContent& content) const {
        return static_cast<std::size_t>(content.hashCode());
    }
};
