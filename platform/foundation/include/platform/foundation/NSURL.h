#pragma once
// A URL, absolute or relative. The factories give nil for text that is not a URL reference
// ("" and text with spaces included).
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSURL : public NSObject {
public:
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);
    static std::shared_ptr<NSURL> initWithString(const std::string& text) { return URLWithString(text); }
    // For text an engine reports as the URL of a page it loaded, where it keeps raw some characters
    // URL text allows nowhere (`|`, `^`, braces, a backtick, a backslash, a `%` that begins no escape,
    // spaces, non-ASCII): the URL with those escaped and the rest as written, or nil for text that is
    // no URL even so.
    static std::shared_ptr<NSURL> URLEscapingRawCharacters(const std::string& text);

    // The URL's text (a URL made from text has no base, so a relative one gives its own text).
    std::optional<std::string> absoluteString() const { return text_; }
    // The scheme, for an absolute URL.
    std::optional<std::string> scheme() const { return scheme_; }
    std::optional<std::string> host() const { return host_; }

    std::string description() const override { return text_; }
    bool isEqual(const NSObject& other) const override;
    std::size_t hash() const override;

    // Use the factories: they check the text.
    NSURL(std::string text, std::optional<std::string> scheme, std::optional<std::string> host)
        : text_(std::move(text)), scheme_(std::move(scheme)), host_(std::move(host)) {}

private:
    std::string text_;
    std::optional<std::string> scheme_;
    std::optional<std::string> host_;
};

}  // namespace platform::foundation
