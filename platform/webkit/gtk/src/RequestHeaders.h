#pragma once
// The caller's header fields as a request carries them on the wire: one rule for the loads WebKit
// sends and for those sent in its place. The fields the URL loading system keeps for itself
// (Authorization, Connection, Content-Length, Host, Proxy-Authenticate, Proxy-Authorization,
// WWW-Authenticate) are left out, as the platform does. A field that cannot go on the wire whole (a
// name that is no HTTP token, a value holding a NUL or a line break) is refused with a log line
// rather than sent cut or split; the request goes on without it.
#include <string_view>

#include <libsoup/soup.h>

#include "platform/foundation/NSURLRequest.h"

namespace platform::webkit::gtk {

void addCallerHeaders(const foundation::NSURLRequest& request, SoupMessageHeaders* headers);

// Whether a custom user agent can go on the wire whole, by the same rule; logs the refusal.
bool userAgentFitsTheWire(std::string_view userAgent);

}  // namespace platform::webkit::gtk
