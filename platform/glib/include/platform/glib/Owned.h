#pragma once
// The owning handle for what GLib hands over: a GObject (widgets, sessions, messages…) or one of the
// few plain GLib values we keep (GError, GBytes, GUri, GSource, g_free'd text). A handle holds
// exactly one reference and releases it the way its type asks; releasing a source does not remove
// it from its main context.
#include <memory>

#include <glib-object.h>

namespace platform::glib {

// GLib cannot tell a GObject type from any other struct at compile time, so the GObject types the
// platform holds are named below; a handle of a type that is neither named there nor released
// explicitly does not compile (a GMainLoop or a GVariant would otherwise reach g_object_unref).
template <typename T>
inline constexpr bool isGObject = false;

}  // namespace platform::glib

// Declares the type's struct only: naming it needs nothing of its library.
#define PLATFORM_GLIB_GOBJECT(Type) \
    struct _##Type;                 \
    template <>                     \
    inline constexpr bool platform::glib::isGObject<_##Type> = true;

PLATFORM_GLIB_GOBJECT(GObject)
PLATFORM_GLIB_GOBJECT(GCancellable)
PLATFORM_GLIB_GOBJECT(GIOStream)
PLATFORM_GLIB_GOBJECT(GInetAddress)
PLATFORM_GLIB_GOBJECT(GInetSocketAddress)
PLATFORM_GLIB_GOBJECT(GSocket)
PLATFORM_GLIB_GOBJECT(GSocketAddress)
PLATFORM_GLIB_GOBJECT(GSocketConnectable)
PLATFORM_GLIB_GOBJECT(GSocketConnection)
PLATFORM_GLIB_GOBJECT(GSocketService)
PLATFORM_GLIB_GOBJECT(GTlsCertificate)
PLATFORM_GLIB_GOBJECT(GdkPaintable)
PLATFORM_GLIB_GOBJECT(GdkTexture)
PLATFORM_GLIB_GOBJECT(GtkApplication)
PLATFORM_GLIB_GOBJECT(GtkWidget)
PLATFORM_GLIB_GOBJECT(GtkWindow)
PLATFORM_GLIB_GOBJECT(SoupCookieJar)
PLATFORM_GLIB_GOBJECT(SoupMessage)
PLATFORM_GLIB_GOBJECT(SoupServer)
PLATFORM_GLIB_GOBJECT(SoupServerMessage)
PLATFORM_GLIB_GOBJECT(SoupSession)
PLATFORM_GLIB_GOBJECT(JSCValue)
PLATFORM_GLIB_GOBJECT(WebKitDownload)
PLATFORM_GLIB_GOBJECT(WebKitNetworkSession)
PLATFORM_GLIB_GOBJECT(WebKitSettings)
PLATFORM_GLIB_GOBJECT(WebKitURIRequest)
PLATFORM_GLIB_GOBJECT(WebKitWebView)

#undef PLATFORM_GLIB_GOBJECT

namespace platform::glib {

template <typename T>
concept GObjectType = isGObject<T>;

struct Release {
    void operator()(GError* error) const { g_error_free(error); }
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
    void operator()(GUri* uri) const { g_uri_unref(uri); }
    void operator()(GSource* source) const { g_source_unref(source); }
    void operator()(char* text) const { g_free(text); }
    void operator()(char** texts) const { g_strfreev(texts); }
    template <GObjectType T>
    void operator()(T* object) const {
        g_object_unref(object);
    }
};

template <typename T>
using Owned = std::unique_ptr<T, Release>;

// Takes over the reference (or the memory) a GLib call transferred to the caller.
template <typename T>
Owned<T> adopt(T* value) {
    return Owned<T>(value);
}

// Adds a GObject reference of the handle's own, sinking a floating one: for an object the handle
// is to own, such as a widget just made.
template <GObjectType T>
Owned<T> retain(T* object) {
    return Owned<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

// Adds a plain GObject reference, leaving a floating one floating: for holding an object someone
// else owns, or will own, for a while.
template <GObjectType T>
Owned<T> ref(T* object) {
    return Owned<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

}  // namespace platform::glib
