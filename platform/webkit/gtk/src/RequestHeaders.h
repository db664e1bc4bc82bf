#pragma once
// What of the caller's request goes on the wire: one rule for the loads WebKit sends and for those
// sent in its place. The fields the URL loading system keeps for itself (Authorization, Connection,
// Content-Length, Host, Proxy-Authenticate, Proxy-Authorization, WWW-Authenticate) are left out, as
// the platform does, and so are those the engine fills in itself, as WebKit does on its own loads:
// User-Agent (the configured user agent) and Cookie (the session's cookies). What cannot go on the
// wire whole (a method or a field name that is no HTTP token, a value holding a NUL or a line break)
// is refused with a log line rather than sent cut or split: a request goes on without such a field,
// but not without its method.
#include <string_view>

#include <libsoup/soup.h>

#include "platform/foundation/NSURLRequest.h"

namespace platform::webkit::gtk {

// Whether a request's method can go on the wire; logs the refusal.
bool methodFitsTheWire(std::string_view method);

void addCallerHeaders(const foundation::NSURLRequest& request, SoupMessageHeaders* headers);

// Whether a custom user agent is a User-Agent value as WebKit takes it (products and comments, no
// NUL or line break among them); logs the refusal.
bool userAgentFitsTheWire(std::string_view userAgent);

}  // namespace platform::webkit::gtk
