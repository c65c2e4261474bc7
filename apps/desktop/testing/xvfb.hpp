// Tests only: an Xvfb of our own (the shared one, at a window-sized screen) and what the tests
// read back from it (the screen's pixels, the windows shown) or do to it
// (key presses through XTest).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ziroraraz/testing/xvfb.hpp"

#include <X11/extensions/XTest.h>

namespace corvalith::desktop::testing {

class Xvfb : public ziroraraz::testing::Xvfb {
 public:
  Xvfb() : ziroraraz::testing::Xvfb(ziroraraz::testing::XvfbOptions{.screen = "1280x900x24"}) {}

  // The screen as RGB triples, row by row.
  std::vector<std::array<std::uint8_t, 3>> screenshot(int& width, int& height) const {
    Display* const d = display();
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    width = a.width;
    height = a.height;
    std::vector<std::array<std::uint8_t, 3>> out;
    XImage* img = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return out;
    out.reserve(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        out.push_back({static_cast<std::uint8_t>((p >> 16) & 0xff), static_cast<std::uint8_t>((p >> 8) & 0xff),
                       static_cast<std::uint8_t>(p & 0xff)});
      }
    }
    XDestroyImage(img);
    return out;
  }

  // Whether a mapped top-level window has this title.
  bool window_shown(const std::string& title) const {
    Display* const d = display();
    Window root_return;
    Window parent;
    Window* children = nullptr;
    unsigned n = 0;
    bool found = false;
    // A window may go between the listing and the query; Xlib's default
    // handler would end the test process over it.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Restore {
      Display* d;
      XErrorHandler previous;
      ~Restore() {
        XSync(d, False);
        XSetErrorHandler(previous);
      }
    } restore{d, previous};
    if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n) == 0) return false;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      char* name = nullptr;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
          XFetchName(d, children[i], &name) && name != nullptr) {
        found = title == name;
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }

  // Whether the app's page shows: its background (#14161c) over most of the
  // screen, and its light heading text in the middle.
  bool app_page_shown() const {
    int w = 0;
    int h = 0;
    const auto pixels = screenshot(w, h);
    if (pixels.empty()) return false;
    std::size_t background = 0;
    std::size_t light = 0;
    for (int y = 0; y < h; ++y) {
      for (int col = 0; col < w; ++col) {
        const auto& p = pixels[static_cast<std::size_t>(y) * w + col];
        if (p == std::array<std::uint8_t, 3>{0x14, 0x16, 0x1c}) ++background;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200 && y > h / 4 && y < 3 * h / 4) ++light;
      }
    }
    return background > pixels.size() / 2 && light > 500;
  }

  // Presses the keys in order and lets them go in reverse.
  void press_chord(const std::vector<KeySym>& keys) const {
    Display* const d = display();
    for (KeySym k : keys) XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, *it), False, CurrentTime);
    }
    XSync(d, False);
  }

};

}  // namespace corvalith::desktop::testing
