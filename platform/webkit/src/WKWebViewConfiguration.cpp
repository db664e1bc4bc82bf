/*
 * Creates configurations with default settings and copies them; a copy carries over only the
 * inline media playback setting.
 */
#include "platform/webkit/WKWebViewConfiguration.h"

namespace platform::webkit {

std::shared_ptr<WKWebViewConfiguration> WKWebViewConfiguration::init() { return std::make_shared<WKWebViewConfiguration>(); }

std::shared_ptr<WKWebViewConfiguration> WKWebViewConfiguration::copy() const {
    auto copy = init();
    copy->setAllowsInlineMediaPlayback(allowsInlineMediaPlayback_);
    return copy;
}

}  // namespace platform::webkit
