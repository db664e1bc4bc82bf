#include "RequestHeaders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/log/Log.h"

namespace platform::webkit::gtk {
namespace {

constexpr std::array<std::string_view, 7> reservedFields = {
    "Authorization",       "Connection",       "Content-Length", "Host", "Proxy-Authenticate",
    "Proxy-Authorization", "WWW-Authenticate",
};
// Filled in by the engine whatever the caller sets, as WebKit does on its own loads.
constexpr std::array<std::string_view, 2> enginesOwnFields = {"Cookie", "User-Agent"};

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

bool isLeftOut(std::string_view name) {
    const auto named = [&](std::string_view field) { return sameName(name, field); };
    return std::ranges::any_of(reservedFields, named) || std::ranges::any_of(enginesOwnFields, named);
}

bool isTokenCharacter(char c) { return g_ascii_isalnum(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr); }

bool isToken(std::string_view text) { return !text.empty() && std::ranges::all_of(text, isTokenCharacter); }

bool isWhiteSpace(char c) { return c == ' ' || c == '\t'; }

// Parenthesised text, nested or with backslash pairs, of visible characters, white space and bytes
// from 0x80 up, starting at `at`; moves `at` past it.
bool skipComment(std::string_view text, std::size_t& at) {
    std::size_t depth = 0;
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                ++at;
                return true;
            }
        } else if (c == '\\') {
            if (++at == text.size() || !(isWhiteSpace(text[at]) || g_ascii_isgraph(text[at]))) return false;
        } else if (!(isWhiteSpace(text[at]) || g_ascii_isgraph(text[at]) || c >= 0x80)) {
            return false;
        }
    }
    return false;
}

// A token with an optional "/" and token for its version, starting at `at`; moves `at` past it.
bool skipProduct(std::string_view text, std::size_t& at) {
    const auto skipToken = [&] {
        const std::size_t start = at;
        while (at < text.size() && isTokenCharacter(text[at])) ++at;
        return at > start;
    };
    if (!skipToken()) return false;
    if (at == text.size() || text[at] != '/') return true;
    ++at;
    return skipToken();
}

// WebKit's rule, the standard's grammar: a product, then products and comments, each after white
// space (a comment may be followed by the next at once), and no white space at either end.
bool isUserAgentValue(std::string_view text) {
    std::size_t at = 0;
    if (!skipProduct(text, at)) return false;
    bool afterComment = false;
    while (at < text.size()) {
        const bool spaced = isWhiteSpace(text[at]);
        while (at < text.size() && isWhiteSpace(text[at])) ++at;
        if (at == text.size() || !(spaced || afterComment)) return false;
        afterComment = text[at] == '(';
        if (!(afterComment ? skipComment(text, at) : skipProduct(text, at))) return false;
    }
    return true;
}

bool fitsOnItsLine(std::string_view value) { return value.find_first_of(std::string_view("\0\r\n", 3)) == value.npos; }

// Text that is no token may hold anything; the log line shows it escaped, on one line.
std::string printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        if (g_ascii_isprint(c) && c != '\\') {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            shown += escaped;
        }
    }
    return shown;
}

}  // namespace

bool methodFitsTheWire(std::string_view method) {
    if (isToken(method)) return true;
    logging::log().w([&] { return "Request not sent, its method is no token: \"" + printable(method) + "\""; });
    return false;
}

void addCallerHeaders(const foundation::NSURLRequest& request, SoupMessageHeaders* headers) {
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (!isToken(name)) {
            logging::log().w([&] { return "Header field not sent, its name is no token: \"" + printable(name) + "\""; });
        } else if (isLeftOut(name)) {
            continue;
        } else if (!fitsOnItsLine(value)) {
            logging::log().w([&] { return "Header field not sent, its value holds a NUL or a line break: " + name; });
        } else {
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
    }
}

bool userAgentFitsTheWire(std::string_view userAgent) {
    if (isUserAgentValue(userAgent)) return true;
    logging::log().w([&] { return "User agent not set, it is no User-Agent value: \"" + printable(userAgent) + "\""; });
    return false;
}

}  // namespace platform::webkit::gtk
