#pragma once
// What the platform's web view decides by itself when the app gives it no delegate to ask, where
// WebKitGTK would ask the user in a dialog of its own or act on its own:
// - a server's request for credentials is answered with none, and the load goes on;
// - a response is shown when its type can be shown, attachment or not, and its load fails otherwise;
//   nothing a page sends is ever saved to disk;
// - a page's alert returns at once, its confirm is declined, its prompt gets no text, and leaving a
//   page that asks to be kept is allowed;
// - a page's request to print does nothing, and its script goes on.
#include <webkit/webkit.h>

namespace platform::webkit::gtk {

void decideAsThePlatformDoes(WebKitWebView* view);

// Every download the session starts is cancelled before it writes anything.
void refuseDownloads(WebKitNetworkSession* session);

}  // namespace platform::webkit::gtk
