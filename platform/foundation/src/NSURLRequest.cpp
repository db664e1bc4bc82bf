/*
 * Builds URL requests and looks up their header fields regardless of case; the mutable request
 * replaces or removes a field whatever spelling it was stored under.
 */
#include "platform/foundation/NSURLRequest.h"

#include <algorithm>
#include <strings.h>

namespace platform::foundation {
namespace {

// A linear scan with strcasecmp, because the map's own ordering and find are case-sensitive:
// "X-Token" and "x-token" are distinct map keys but the same field here.
auto findField(const std::map<std::string, std::string>& headers, const std::string& field) {
    return std::ranges::find_if(headers, [&](const auto& entry) { return strcasecmp(entry.first.c_str(), field.c_str()) == 0; });
}

}  // namespace

std::shared_ptr<NSURLRequest> NSURLRequest::initWithURL(std::shared_ptr<NSURL> url) {
    return std::make_shared<NSURLRequest>(std::move(url));
}

std::optional<std::string> NSURLRequest::valueForHTTPHeaderField(const std::string& field) const {
    auto found = findField(headers_, field);
    if (found == headers_.end()) return std::nullopt;
    return found->second;
}

std::string NSURLRequest::description() const {
    // A request without a URL is still describable, showing "(null)".
    return "<NSURLRequest> { URL: " + (url_ ? url_->description() : std::string("(null)")) + " }";
}

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::initWithURL(std::shared_ptr<NSURL> url) {
    return std::make_shared<NSMutableURLRequest>(std::move(url));
}

void NSMutableURLRequest::setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field) {
    auto found = findField(headers_, field);
    // Erasing any earlier spelling first keeps at most one entry per field, stored under the
    // latest spelling; a nullopt value only removes it.
    if (found != headers_.end()) headers_.erase(found);
    if (value) headers_.emplace(field, *value);
}

}  // namespace platform::foundation
