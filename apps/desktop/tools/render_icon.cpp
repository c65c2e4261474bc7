// Build tool: draws the program's SVG icon as a square PNG of one size, for
// the hicolor theme's sizes and the window icons built into the program.
//
//   render_icon icon.svg 48 48x48.png
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon ICON.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  GError* error = nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_scale(argv[1], size, size, TRUE, &error);
  if (picture == nullptr || gdk_pixbuf_get_width(picture) != size || gdk_pixbuf_get_height(picture) != size ||
      !gdk_pixbuf_save(picture, argv[3], "png", &error, nullptr)) {
    std::fprintf(stderr, "render_icon: %s: %s\n", argv[1], error ? error->message : "not a square picture");
    return 1;
  }
  g_object_unref(picture);
  return 0;
}
