/*
 * Asks the X server what a capture can point at, and matches a saved choice against a list already
 * read. The functions that need the server open a connection of their own, copy what they find
 * into plain records or numbers and close it on return, so no X handle outlives a call. Two
 * helpers read window properties; an unset one comes back as an empty title or no value, and the
 * callers skip the window, use a default or give up. The program's name comes from /proc.
 */
#include "ziroraraz/capture/x11_targets.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "base/text/whitespace.hpp"
#include "base/whole_file.hpp"

namespace corvalith::ziroraraz {
namespace {

// Closes the connection on each return path. unique_ptr doesn't call it for null, so a failed
// XOpenDisplay has nothing to close.
struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Folds only A to Z and ignores the locale, so the bytes of any letter outside ASCII must match
// exactly.
bool equal_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Prefers _NET_WM_NAME, which is UTF-8, and falls back to the older WM_NAME through XFetchName
// when the first is unset, empty or of another type. The length 1024 counts 32-bit units, so at
// most 4096 bytes of a title are read.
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

// One 32-bit value of a window's property (a pid, a window id); none when unset.
std::optional<unsigned long> window_number(Display* d, Window w, const char* property, Atom kind) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  // One 32-bit unit is asked for. A property of another kind gives no items, so it ends as no
  // value, and the buffer is still freed.
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1, False, kind, &type, &format, &n, &after, &data) ==
          Success &&
      data != nullptr) {
    // Xlib hands 32-bit items over as longs.
    if (n == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
  }
  return value;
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
    // True asks for active monitors only. The array and each atom name belong to Xlib and are
    // freed here, after the names were copied.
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
  // Without RandR or without a monitor the whole default screen stands in as the primary one, so
  // an empty list means that no server answered.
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
    // IsViewable needs the window and all its ancestors mapped, so a window that is mapped under
    // an unmapped parent is left out too.
    if (XGetWindowAttributes(d.get(), children[i], &attrs) == 0 || attrs.map_state != IsViewable) continue;
    auto title = window_title(d.get(), children[i]);
    if (title.empty()) continue;
    std::string app;
    XClassHint hint{};
    // Xlib allocates the two strings separately, so each is freed, though only the class is kept.
    if (XGetClassHint(d.get(), children[i], &hint) != 0) {
      if (hint.res_class != nullptr) app = hint.res_class;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    const auto pid = window_number(d.get(), children[i], "_NET_WM_PID", XA_CARDINAL).value_or(0);
    out.push_back(
        {std::move(title), std::move(app), static_cast<std::uint32_t>(children[i]), static_cast<std::uint32_t>(pid)});
  }
  if (children != nullptr) XFree(children);
  return out;
}

std::optional<std::uint32_t> active_window_process() {
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::nullopt;
  const auto active = window_number(d.get(), DefaultRootWindow(d.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // The property can be set and still hold 0, which is no window; asking that for its pid would be
  // an X error.
  if (!active || *active == 0) return std::nullopt;
  const auto pid = window_number(d.get(), static_cast<Window>(*active), "_NET_WM_PID", XA_CARDINAL);
  if (!pid || *pid == 0) return std::nullopt;
  return static_cast<std::uint32_t>(*pid);
}

std::optional<std::string> process_program_name(std::uint32_t process_id) {
  const std::string dir = "/proc/" + std::to_string(process_id);
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink(dir + "/exe", ec);
  if (!ec && !exe.filename().empty()) return exe.filename().string();
  // Another user's process hides its executable; its short name is still readable.
  auto comm = base::read_whole_file(dir + "/comm");
  if (!comm) return std::nullopt;
  // The kernel ends comm with a newline, which must not become part of the name.
  const std::string_view name = base::trim(*comm);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<DisplayRecord> find_display(const std::vector<DisplayRecord>& displays, std::uint32_t position,
                                          const std::optional<std::string>& display_id, std::string& error) {
  const std::string_view id = display_id ? base::trim(*display_id) : std::string_view{};
  // An id that matches nothing is an error and doesn't fall back to the position, which might now
  // be another monitor.
  if (!id.empty() && !equal_ascii_ci(id, "dummy")) {
    for (const auto& d : displays) {
      if (equal_ascii_ci(d.id, id) || equal_ascii_ci(d.name, id)) return d;
    }
  } else if (position < displays.size()) {
    return displays[position];
  }
  // A given id, even a blank one or "dummy", gets the text without a number. Otherwise the number
  // counts from one: position 2 is reported as "display 3". The sum is made in 64 bits.
  error = display_id || position == 0xFFFFFFFFU
              ? "that display isn't connected (plug it in, or pick the display again)"
              : "display " + std::to_string(std::uint64_t{position} + 1) +
                    " isn't connected (plug it in, or pick the display again)";
  return std::nullopt;
}

}  // namespace corvalith::ziroraraz
