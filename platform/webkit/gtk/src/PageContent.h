#pragma once
// Hands WebKit a page's content whole, by its length, so a NUL in it is content like any other byte
// (a C string would end there). A null base URI shows the page as about:blank with an opaque origin.
#include <string_view>

#include <webkit/webkit.h>

namespace platform::webkit::gtk {

// A null charset lets WebKit choose.
void loadPageContent(WebKitWebView* view, GBytes* content, const char* mimeType, const char* charset,
                     const char* baseURI);
// HTML text in UTF-8.
void loadHtmlText(WebKitWebView* view, std::string_view html, const char* baseURI);

}  // namespace platform::webkit::gtk
