#pragma once
// The settings a web view is created with; the view keeps its own copy.
#include <memory>

#include "platform/foundation/NSObject.h"

namespace platform::webkit {

class WKWebViewConfiguration : public foundation::NSObject {
public:
    static std::shared_ptr<WKWebViewConfiguration> init();
    std::shared_ptr<WKWebViewConfiguration> copy() const;

    // Off by default, as on a phone: videos then play full screen.
    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    void setAllowsInlineMediaPlayback(bool allows) { allowsInlineMediaPlayback_ = allows; }

private:
    bool allowsInlineMediaPlayback_ = false;
};

}  // namespace platform::webkit
