// Tests only: an Xvfb of our own (the shared one, at a window-sized screen) and what the tests
// read back from it (the screen's pixels, the windows shown) or do to it
// (key presses through XTest).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ziroraraz/testing/xvfb.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace corvalith::desktop::testing {

class Xvfb : public ziroraraz::testing::Xvfb {
 public:
  Xvfb() : ziroraraz::testing::Xvfb(ziroraraz::testing::XvfbOptions{.screen = "1280x900x24"}) {
    // The program's windows come and go while the test reads them: a window
    // gone between listing and reading is no answer, not the end of the test
    // (Xlib's own handler exits the process).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }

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

  // A mapped top-level window with this title; None when there is none.
  Window top_level(const std::string& title) const {
    Display* const d = display();
    Window root_return;
    Window parent;
    Window* children = nullptr;
    unsigned n = 0;
    Window found = None;
    if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n) == 0) return None;
    for (unsigned i = 0; i < n && found == None; ++i) {
      XWindowAttributes a;
      char* name = nullptr;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
          XFetchName(d, children[i], &name) && name != nullptr && title == name) {
        found = children[i];
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }

  bool window_shown(const std::string& title) const { return top_level(title) != None; }

  // The name and class the window with this title gives the desktop
  // (WM_CLASS), as "name/class"; empty when there is none.
  std::string window_class(const std::string& title) const {
    const Window w = top_level(title);
    XClassHint hint{};
    if (w == None || XGetClassHint(display(), w, &hint) == 0) return {};
    std::string out = std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return out;
  }

  // Asks the window with this title to close, as a window manager's close
  // button does (WM_DELETE_WINDOW); false when there is none.
  bool close_window(const std::string& title) const {
    Display* const d = display();
    const Window w = top_level(title);
    if (w == None) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, w, False, NoEventMask, &e) != 0;
    XSync(d, False);
    return sent;
  }

  // The square sizes of the icons the window with this title gives the
  // desktop (_NET_WM_ICON), in its order.
  std::vector<unsigned long> window_icon_sizes(const std::string& title) const {
    Display* const d = display();
    std::vector<unsigned long> sizes;
    const Window w = top_level(title);
    if (w == None) return sizes;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 22, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data != nullptr) {
      const auto* words = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
      for (unsigned long at = 0; at + 2 <= count && words[at] == words[at + 1];) {
        sizes.push_back(words[at]);
        at += 2 + words[at] * words[at + 1];
      }
      XFree(data);
    }
    return sizes;
  }

  // Whether the interface's page is drawn: its background and its cards'
  // surface, dark or light as the system prefers, cover a fifth of the screen
  // or more, with text of the other brightness on it in the middle.
  bool app_page_shown() const {
    int w = 0;
    int h = 0;
    const auto pixels = screenshot(w, h);
    if (pixels.empty()) return false;
    std::size_t dark_background = 0;
    std::size_t light_background = 0;
    std::size_t light_text = 0;
    std::size_t dark_text = 0;
    for (int y = 0; y < h; ++y) {
      for (int col = 0; col < w; ++col) {
        const auto& p = pixels[static_cast<std::size_t>(y) * w + col];
        // The page's background or its cards' surface: a page full of cards
        // shows little of the background itself.
        if (p == std::array<std::uint8_t, 3>{0x14, 0x16, 0x1c} || p == std::array<std::uint8_t, 3>{0x1c, 0x1f, 0x27}) {
          ++dark_background;
        }
        if (p == std::array<std::uint8_t, 3>{0xf4, 0xf5, 0xf8} || p == std::array<std::uint8_t, 3>{0xff, 0xff, 0xff}) {
          ++light_background;
        }
        if (y <= h / 4 || y >= 3 * h / 4) continue;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light_text;
        // Not the black of the screen around the window.
        const bool darkish = p[0] < 60 && p[1] < 60 && p[2] < 70;
        if (darkish && (p[0] > 8 || p[1] > 8 || p[2] > 8)) ++dark_text;
      }
    }
    if (dark_background > pixels.size() / 5) return light_text > 500;
    if (light_background > pixels.size() / 5) return dark_text > 500;
    return false;
  }

  // Whether the interface's pages are drawn, not only its opening text: the
  // side bar and the cards (the surface colour of the dark or light look)
  // cover a tenth of the screen or more besides the page's background.
  bool home_page_shown() const {
    if (!app_page_shown()) return false;
    int w = 0;
    int h = 0;
    const auto pixels = screenshot(w, h);
    std::size_t surface = 0;
    for (const auto& p : pixels) {
      if (p == std::array<std::uint8_t, 3>{0x1c, 0x1f, 0x27} || p == std::array<std::uint8_t, 3>{0xff, 0xff, 0xff}) ++surface;
    }
    return surface > pixels.size() / 10;
  }

  // The screen as a PNG file, written by FFmpeg from its raw pixels.
  bool save_screenshot(const std::string& path) const {
    int w = 0;
    int h = 0;
    const auto pixels = screenshot(w, h);
    if (pixels.empty()) return false;
    const std::string raw = path + ".rgb";
    if (FILE* f = std::fopen(raw.c_str(), "wb")) {
      std::fwrite(pixels.data(), 3, pixels.size(), f);
      std::fclose(f);
    } else {
      return false;
    }
    const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(w) + "x" +
                            std::to_string(h) + " -i '" + raw + "' -frames:v 1 '" + path + "'";
    const bool ok = std::system(cmd.c_str()) == 0;
    std::remove(raw.c_str());
    return ok;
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
