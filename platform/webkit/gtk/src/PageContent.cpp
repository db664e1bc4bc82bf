#include "PageContent.h"

#include "platform/glib/Owned.h"

namespace platform::webkit::gtk {

void loadPageContent(WebKitWebView* view, GBytes* content, const char* mimeType, const char* charset,
                     const char* baseURI) {
    // WebKit refuses empty bytes; an empty HTML page shows the same nothing.
    if (g_bytes_get_size(content) == 0)
        webkit_web_view_load_html(view, "", baseURI);
    else
        webkit_web_view_load_bytes(view, content, mimeType, charset, baseURI);
}

void loadHtmlText(WebKitWebView* view, std::string_view html, const char* baseURI) {
    glib::Owned<GBytes> content(g_bytes_new(html.data(), html.size()));
    loadPageContent(view, content.get(), "text/html", "UTF-8", baseURI);
}

}  // namespace platform::webkit::gtk
