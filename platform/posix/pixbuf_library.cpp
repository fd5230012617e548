#include "platform/posix/pixbuf_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace vx::platform {

namespace {

// The library's name as its package installs it; GLib's and GObject's
// functions are found through it, as it depends on them.
constexpr const char* kLibrary = "libgdk_pixbuf-2.0.so.0";

template <typename Function>
bool Find(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(::dlsym(library, name));
  return into != nullptr;
}

const PixbufLibrary* Load() {
  static PixbufLibrary functions;
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "vexlar: cannot load %s: %s\n", kLibrary, ::dlerror());
    return nullptr;
  }
  PixbufLibrary& f = functions;
  const bool found =
      Find(library, "gdk_pixbuf_loader_new_with_type", f.loader_new_with_type) &&
      Find(library, "gdk_pixbuf_loader_write", f.loader_write) &&
      Find(library, "gdk_pixbuf_loader_close", f.loader_close) &&
      Find(library, "gdk_pixbuf_loader_get_pixbuf", f.loader_get_pixbuf) &&
      Find(library, "gdk_pixbuf_error_quark", f.error_quark) &&
      Find(library, "gdk_pixbuf_get_width", f.get_width) &&
      Find(library, "gdk_pixbuf_get_height", f.get_height) &&
      Find(library, "gdk_pixbuf_get_n_channels", f.get_n_channels) &&
      Find(library, "gdk_pixbuf_get_rowstride", f.get_rowstride) &&
      Find(library, "gdk_pixbuf_get_bits_per_sample", f.get_bits_per_sample) &&
      Find(library, "gdk_pixbuf_read_pixels", f.read_pixels) &&
      Find(library, "gdk_pixbuf_get_file_info", f.get_file_info) &&
      Find(library, "gdk_pixbuf_new_from_file", f.new_from_file) &&
      Find(library, "g_signal_connect_data", f.signal_connect_data) &&
      Find(library, "g_object_unref", f.object_unref) &&
      Find(library, "g_error_free", f.error_free);
  if (!found) {
    std::fprintf(stderr, "vexlar: %s lacks a function pictures need\n", kLibrary);
    return nullptr;
  }
  // The library stays loaded until the process ends.
  return &functions;
}

}  // namespace

const PixbufLibrary* Pixbuf() {
  // Pictures are read on more than one thread at a start.
  static std::once_flag loaded;
  static const PixbufLibrary* library = nullptr;
  std::call_once(loaded, [] { library = Load(); });
  return library;
}

}  // namespace vx::platform
