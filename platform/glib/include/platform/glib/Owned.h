#pragma once
// The owning handle for what GLib hands over: a GObject (widgets, sessions, messages…) or one of the
// few plain GLib values we keep (GError, GBytes, GUri, GSource, g_free'd text). A handle holds
// exactly one reference and releases it the way its type asks; releasing a source does not remove
// it from its main context.
#include <memory>

#include <glib-object.h>

namespace platform::glib {

struct Release {
    void operator()(GError* error) const { g_error_free(error); }
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
    void operator()(GUri* uri) const { g_uri_unref(uri); }
    void operator()(GSource* source) const { g_source_unref(source); }
    void operator()(char* text) const { g_free(text); }
    void operator()(char** texts) const { g_strfreev(texts); }
    // Every other type is a GObject.
    template <typename T>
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

// Adds a GObject reference of the handle's own, sinking a floating one.
template <typename T>
Owned<T> retain(T* object) {
    return Owned<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

}  // namespace platform::glib
