#include "ziroraraz/capture/x11_targets.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

#include "base/text/whitespace.hpp"

namespace corvalith::ziroraraz {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

bool equal_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string window_title(Display* d, Window w) {
  const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) != 0 && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

}  // namespace

std::vector<DisplayRecord> list_display_records() {
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return {};
  std::vector<DisplayRecord> out;
  int event_base = 0;
  int error_base = 0;
  const Window root = DefaultRootWindow(d.get());
  if (XRRQueryExtension(d.get(), &event_base, &error_base)) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d.get(), root, True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
      char* atom = XGetAtomName(d.get(), monitors[i].name);
      const std::string name = atom != nullptr ? atom : "";
      if (atom != nullptr) XFree(atom);
      out.push_back({name, name, monitors[i].x, monitors[i].y, std::max(monitors[i].width, 0),
                     std::max(monitors[i].height, 0), monitors[i].primary != 0});
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  }
  if (out.empty()) {
    const int s = DefaultScreen(d.get());
    out.push_back({"screen", "screen", 0, 0, DisplayWidth(d.get(), s), DisplayHeight(d.get(), s), true});
  }
  return out;
}

std::vector<WindowRecord> list_windows() {
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return {};
  Window root_back = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<WindowRecord> out;
  if (XQueryTree(d.get(), DefaultRootWindow(d.get()), &root_back, &parent, &children, &count) == 0) return out;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(d.get(), children[i], &attrs) == 0 || attrs.map_state != IsViewable) continue;
    auto title = window_title(d.get(), children[i]);
    if (title.empty()) continue;
    std::string app;
    XClassHint hint{};
    if (XGetClassHint(d.get(), children[i], &hint) != 0) {
      if (hint.res_class != nullptr) app = hint.res_class;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    std::uint32_t pid = 0;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d.get(), children[i], XInternAtom(d.get(), "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &n, &after, &data) == Success && data != nullptr) {
      if (n == 1 && format == 32) pid = static_cast<std::uint32_t>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
    out.push_back({std::move(title), std::move(app), static_cast<std::uint32_t>(children[i]), pid});
  }
  if (children != nullptr) XFree(children);
  return out;
}

std::optional<DisplayRecord> find_display(const std::vector<DisplayRecord>& displays, std::uint32_t position,
                                          const std::optional<std::string>& display_id, std::string& error) {
  const std::string_view id = display_id ? base::trim(*display_id) : std::string_view{};
  if (!id.empty() && !equal_ascii_ci(id, "dummy")) {
    for (const auto& d : displays) {
      if (equal_ascii_ci(d.id, id) || equal_ascii_ci(d.name, id)) return d;
    }
  } else if (position < displays.size()) {
    return displays[position];
  }
  error = display_id || position == 0xFFFFFFFFU
              ? "that display isn't connected (plug it in, or pick the display again)"
              : "display " + std::to_string(std::uint64_t{position} + 1) +
                    " isn't connected (plug it in, or pick the display again)";
  return std::nullopt;
}

}  // namespace corvalith::ziroraraz
