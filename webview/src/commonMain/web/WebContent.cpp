/*
 * Gives each WebContent member its hash and text form. Url, Data and Post fold their fields with
 * hashFields and print through recordText, both in declaration order. NavigatorOnly has no fields
 * and hashes its fixed name. getCurrentUrl chooses a URL by the member held.
 */
#include "web/WebContent.h"

namespace webview {

using values::textOf;

std::int32_t WebContent::Url::hashCode() const { return values::hashFields(url, additionalHttpHeaders); }

std::string WebContent::Url::toString() const {
    return values::recordText("Url", {{"url", url}, {"additionalHttpHeaders", textOf(additionalHttpHeaders)}});
}

std::int32_t WebContent::Data::hashCode() const {
    return values::hashFields(data, baseUrl, encoding, mimeType, historyUrl);
}

std::string WebContent::Data::toString() const {
    return values::recordText("Data", {{"data", data},
                                       {"baseUrl", textOf(baseUrl)},
                                       {"encoding", encoding},
                                       {"mimeType", textOf(mimeType)},
                                       {"historyUrl", textOf(historyUrl)}});
}

std::int32_t WebContent::Post::hashCode() const { return values::hashFields(url, postData); }

std::string WebContent::Post::toString() const {
    return values::recordText("Post", {{"url", url}, {"postData", textOf(postData)}});
}

// Hashing the fixed name gives every NavigatorOnly the same hash.
std::int32_t WebContent::NavigatorOnly::hashCode() const { return values::hashOf(toString()); }

std::string WebContent::NavigatorOnly::toString() const { return "NavigatorOnly"; }

std::optional<std::string> WebContent::getCurrentUrl() const {
    if (const auto* content = get_if<Url>()) return content->url;
    if (const auto* content = get_if<Data>()) return content->baseUrl;
    if (const auto* content = get_if<Post>()) return content->url;
    // Only a NavigatorOnly reaches this point.
    throw IllegalStateException("Unsupported");
}

}  // namespace webview
