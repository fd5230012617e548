// gdk-pixbuf, loaded the first time a picture needs it: our own pictures
// are plain BMPs read without it, so a run that shows only those never loads
// it and the dozen libraries it brings (GLib, GObject, GIO and theirs),
// which would otherwise be loaded and bound before the first frame.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace vx::platform {

// The functions the picture readers call, by the names they have in the
// library.
struct PixbufLibrary {
  decltype(&gdk_pixbuf_loader_new_with_type) loader_new_with_type;
  decltype(&gdk_pixbuf_loader_write) loader_write;
  decltype(&gdk_pixbuf_loader_close) loader_close;
  decltype(&gdk_pixbuf_loader_get_pixbuf) loader_get_pixbuf;
  decltype(&gdk_pixbuf_error_quark) error_quark;
  decltype(&gdk_pixbuf_get_width) get_width;
  decltype(&gdk_pixbuf_get_height) get_height;
  decltype(&gdk_pixbuf_get_n_channels) get_n_channels;
  decltype(&gdk_pixbuf_get_rowstride) get_rowstride;
  decltype(&gdk_pixbuf_get_bits_per_sample) get_bits_per_sample;
  decltype(&gdk_pixbuf_read_pixels) read_pixels;
  decltype(&gdk_pixbuf_get_file_info) get_file_info;
  decltype(&gdk_pixbuf_new_from_file) new_from_file;
  decltype(&g_signal_connect_data) signal_connect_data;
  decltype(&g_object_unref) object_unref;
  decltype(&g_error_free) error_free;
};

// The library, loaded once for the process; null when it cannot be loaded
// (said once on stderr), and then no picture but the plain BMPs can be read.
const PixbufLibrary* Pixbuf();

}  // namespace vx::platform
