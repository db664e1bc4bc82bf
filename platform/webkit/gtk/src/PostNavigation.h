#pragma once
// A request WebKit cannot send itself (a method other than GET, or a body), sent with libsoup in the
// web view's place: the session's cookies go with it and the response's cookies come back into the
// session before the response is handed over, so the engine can show it.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <webkit/webkit.h>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/glib/Owned.h"

namespace platform::webkit::gtk {

class PostNavigation {
public:
    struct Response {
        std::string finalURI;  // after the redirects libsoup followed
        glib::Owned<GBytes> body;
        std::string mimeType;
        std::string charset;
    };
    using Outcome = std::variant<Response, std::shared_ptr<foundation::NSError>>;

    // Starts at once; `done` runs later on the main loop, unless this is destroyed first. It may be
    // destroyed at any point, also after the view and its session: what its pending calls still need
    // it keeps itself.
    PostNavigation(WebKitNetworkSession* session, const foundation::NSURLRequest& request,
                   const std::string& userAgent, std::function<void(Outcome)> done);
    ~PostNavigation();
    PostNavigation(const PostNavigation&) = delete;
    PostNavigation& operator=(const PostNavigation&) = delete;

private:
    struct Transfer;
    std::shared_ptr<Transfer> transfer_;
};

}  // namespace platform::webkit::gtk
