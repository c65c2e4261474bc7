/*
 * Turns engine frames from the live bus into short notification texts and shows such texts through
 * libnotify. The relay loop receives a frame, lets notice_text filter and format it, and passes
 * what remains to the deliver callback, so the choice of showing it stays with the caller. Frames
 * that don't parse or don't match are dropped without ending the loop.
 */
#include "apps/desktop/tray/notice_relay.hpp"

#include <libnotify/notify.h>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "engine/bus/live_bus.hpp"

namespace corvalith::desktop {

namespace {

// A missing member and one that isn't a string both read as empty, so callers need no type checks
// of their own.
std::string string_member(const json::Value& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<std::string> notice_text(std::string_view frame) {
  auto v = json::parse_value(frame);
  if (!v || !v->is_object()) return std::nullopt;
  if (string_member(*v, "type") != "notice") return std::nullopt;
  const auto data = v->find("data");
  if (data == v->end() || !data->is_object()) return std::nullopt;
  const std::string level = string_member(*data, "level");
  if (level != "warn" && level != "error") return std::nullopt;
  std::string text = string_member(*data, "message");
  const std::string detail = string_member(*data, "detail");
  if (!detail.empty()) {
    // The empty check comes first because back() needs a character. "Upload failed" gains a full
    // stop before its detail, "Why?" keeps its own mark, and an empty message leaves a leading ".
    // ".
    if (text.empty() || (text.back() != '.' && text.back() != '!' && text.back() != '?')) text += '.';
    text += ' ';
    text += detail;
  }
  // Cut after joining, so the detail counts towards the limit too.
  return std::string(base::take_chars(text, kNoticeTextMax));
}

async::Task<void> run_notice_relay(engine::EngineRef engine, std::function<void(std::string text)> deliver) {
  auto receiver = engine->bus().subscribe_live();
  for (;;) {
    auto frame = co_await receiver.recv();
    if (!frame) {
      if (std::holds_alternative<async::Closed>(frame.error())) co_return;
      continue;  // fell behind: the lost frames are not looked at
    }
    auto text = notice_text(**frame);
    if (text) deliver(std::move(*text));
  }
}

void show_system_notification(const std::string& body) {
  // libnotify is initialised on first use; a failed attempt is tried again at the next
  // notification.
  if (!notify_is_initted() && !notify_init("Corvalith")) {
    base::log_debug(base::kDefaultLogTarget, "couldn't show a notification error=no notification service");
    return;
  }
  NotifyNotification* n = notify_notification_new("Corvalith", body.c_str(), nullptr);
  GError* error = nullptr;
  if (!notify_notification_show(n, &error)) {
    base::log_debug(base::kDefaultLogTarget, "couldn't show a notification error={}",
                    error ? error->message : "unknown");
  }
  if (error) g_error_free(error);
  g_object_unref(n);
}

}  // namespace corvalith::desktop
