// GUri is lenient about characters (it takes spaces and non-ASCII), so the text is first held to the
// characters a URL reference may contain; GUri then checks the structure (escapes, ports) and tells
// the scheme and host apart. Text without a scheme is a relative reference, resolved against a
// placeholder base only to check it.
#include "platform/foundation/NSURL.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include <glib.h>

#include "platform/glib/Owned.h"

namespace platform::foundation {
namespace {

using UriHandle = glib::Owned<GUri>;

bool allowedInReference(unsigned char c) {
    return g_ascii_isalnum(c) || (c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr);
}

bool escapeFollows(std::string_view text, std::size_t at) {
    return at + 2 < text.size() && g_ascii_isxdigit(text[at + 1]) && g_ascii_isxdigit(text[at + 2]);
}

std::string escapingWhatNoURLHolds(std::string_view text) {
    std::string escaped;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '%' ? escapeFollows(text, at) : allowedInReference(c)) {
            escaped += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            escaped += {'%', hex[c >> 4], hex[c & 0xf]};
        }
    }
    return escaped;
}

UriHandle parse(const std::string& text) {
    if (g_uri_peek_scheme(text.c_str())) return UriHandle(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    UriHandle base(g_uri_parse("http://base.invalid/", G_URI_FLAGS_NONE, nullptr));
    return UriHandle(g_uri_parse_relative(base.get(), text.c_str(), G_URI_FLAGS_NONE, nullptr));
}

std::optional<std::string> optionalText(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return allowedInReference(static_cast<unsigned char>(c)); }))
        return nullptr;
    auto uri = parse(text);
    if (!uri) return nullptr;
    if (!g_uri_peek_scheme(text.c_str())) return std::make_shared<NSURL>(text, std::nullopt, std::nullopt);
    return std::make_shared<NSURL>(text, optionalText(g_uri_get_scheme(uri.get())), optionalText(g_uri_get_host(uri.get())));
}

std::shared_ptr<NSURL> NSURL::URLEscapingRawCharacters(const std::string& text) {
    return URLWithString(escapingWhatNoURLHolds(text));
}

bool NSURL::isEqual(const NSObject& other) const {
    auto* url = dynamic_cast<const NSURL*>(&other);
    return url && url->text_ == text_;
}

std::size_t NSURL::hash() const { return std::hash<std::string>{}(text_); }

}  // namespace platform::foundation
