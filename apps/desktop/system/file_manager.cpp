/*
 * Asks the desktop's file manager over D-Bus to show one file. The path is made absolute and
 * checked first, then a private connection to the session bus is opened, the file's URI is sent in
 * a ShowItems call, and the connection is closed whatever the answer. Each failure comes back as a
 * readable reason.
 */
#include "apps/desktop/system/file_manager.hpp"

#include <gio/gio.h>

#include <system_error>

#include "base/session_bus.hpp"

namespace corvalith::desktop {

namespace {

constexpr const char* kFileManager = "org.freedesktop.FileManager1";
// A file manager started by the bus for this call may take a moment to answer.
constexpr int kCallWaitMs = 5000;

// Takes over the error and frees it, so the caller mustn't use it afterwards. The D-Bus error name
// is stripped to leave only the message for the reader.
std::string take_reason(GError* error) {
  if (error == nullptr) return "the file manager didn't answer";
  g_dbus_error_strip_remote_error(error);
  std::string reason = error->message;
  g_error_free(error);
  return reason;
}

}  // namespace

std::expected<void, std::string> show_in_file_manager(const std::filesystem::path& file) {
  std::error_code failed;
  const auto absolute = std::filesystem::absolute(file, failed);
  if (failed || !std::filesystem::is_regular_file(absolute, failed)) {
    return std::unexpected("there's no file at " + file.string() + " yet");
  }
  const std::string address = base::desktop_session_bus();
  if (address.empty()) return std::unexpected(std::string("there's no desktop session bus to ask a file manager"));
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) return std::unexpected(take_reason(error));
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
  if (uri == nullptr) {
    g_object_unref(bus);
    return std::unexpected(take_reason(error));
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  // The builder copies the string, which is why the URI can be freed at once.
  g_variant_builder_add(&uris, "s", uri);
  g_free(uri);
  // The file manager may be one the bus starts on demand, so auto-start stays on.
  GVariant* reply = g_dbus_connection_call_sync(bus, kFileManager, "/org/freedesktop/FileManager1", kFileManager,
                                                "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, kCallWaitMs, nullptr, &error);
  // The call has already returned its reply or error, so closing loses nothing. Passing no error
  // pointer here leaves the call's own error intact for the check below.
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return std::unexpected(take_reason(error));
  g_variant_unref(reply);
  return {};
}

}  // namespace corvalith::desktop
