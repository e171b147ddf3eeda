#pragma once
// Owners for GLib references, so each is released exactly once and on every path. Only the
// Linux classes include this.

#include <glib-object.h>

#include <memory>

namespace qiro::platform {

// Any GObject: a GDBusConnection, a GSubprocess, a stream.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorRef = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using GVariantRef = std::unique_ptr<GVariant, GVariantUnref>;

// Strings GLib hands over for the caller to free.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharRef = std::unique_ptr<gchar, GFree>;

}  // namespace qiro::platform
