#pragma once
// A URL load request: URL, method, header fields and body. NSMutableURLRequest adds the setters.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"

namespace platform::foundation {

class NSURLRequest : public NSObject {
public:
    explicit NSURLRequest(std::shared_ptr<NSURL> url) : url_(std::move(url)) {}
    static std::shared_ptr<NSURLRequest> initWithURL(std::shared_ptr<NSURL> url);

    const std::shared_ptr<NSURL>& URL() const { return url_; }
    const std::string& HTTPMethod() const { return method_; }
    // Field names as they were set; at most one entry per name, compared without case.
    const std::map<std::string, std::string>& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // nil when the request has no body.
    const std::shared_ptr<NSData>& HTTPBody() const { return body_; }
    // Seconds the load may go without any sign of the server before it fails as timed out.
    double timeoutInterval() const { return timeoutInterval_; }

    std::string description() const override;

protected:
    std::shared_ptr<NSURL> url_;
    std::string method_ = "GET";
    std::map<std::string, std::string> headers_;
    std::shared_ptr<NSData> body_;
    double timeoutInterval_ = 60.0;
};

class NSMutableURLRequest : public NSURLRequest {
public:
    using NSURLRequest::NSURLRequest;
    static std::shared_ptr<NSMutableURLRequest> initWithURL(std::shared_ptr<NSURL> url);

    void setURL(std::shared_ptr<NSURL> url) { url_ = std::move(url); }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    void setHTTPBody(std::shared_ptr<NSData> body) { body_ = std::move(body); }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    // Replaces any value of the field (names compared without case); nullopt removes the field.
    void setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field);
};

}  // namespace platform::foundation
