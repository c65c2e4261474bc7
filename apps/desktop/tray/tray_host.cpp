/*
 * Finds out whether anything on the desktop would show a tray icon, and says in words what was
 * found. The StatusNotifier watcher is asked over D-Bus first; the X11 selection for an XEmbed
 * tray is looked at only when that gives no registered host.
 */
#include "apps/desktop/tray/tray_host.hpp"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "base/session_bus.hpp"

namespace corvalith::desktop {

namespace {

// Limits the wait for the property's reply; running out of time counts as having no watcher.
constexpr int kBusWaitMs = 500;

// True, false, or none when there is no watcher (or no bus) to ask.
std::optional<bool> status_notifier_host_registered() {
  const std::string address = base::desktop_session_bus();
  if (address.empty()) return std::nullopt;
  // A connection of its own, so closing it below doesn't disturb a shared one. The message bus
  // flag makes it register with the bus, which calls to a named service need.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus == nullptr) return std::nullopt;
  // Without auto-start, asking can't launch a watcher that wasn't running.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kStatusNotifierWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kStatusNotifierWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusWaitMs, nullptr, nullptr);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The type is checked first because g_variant_get_boolean accepts only a boolean.
  const bool registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return registered;
}

bool xembed_tray_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  // A tray owns the selection named after its screen, so screen 0 gives _NET_SYSTEM_TRAY_S0; no
  // owner means no tray.
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

}  // namespace

TrayHost find_tray_host() {
  const auto host = status_notifier_host_registered();
  if (host && *host) return {true, "a StatusNotifier host"};
  if (xembed_tray_present()) return {true, "a system tray (XEmbed)"};
  // An answer of false means a watcher replied without a host; no answer means none could be
  // asked.
  return {false, host ? "a StatusNotifier watcher without a host, and no system tray"
                      : "no StatusNotifier host on the session bus (org.kde.StatusNotifierWatcher) and no system tray"};
}

}  // namespace corvalith::desktop
