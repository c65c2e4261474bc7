/*
 * Hands an address to the system's default handler, retrying before it logs the failure and
 * publishes a notice through the engine. open_url_in_browser runs the blocking run_browser_job on
 * a detached thread, so its caller doesn't wait through the pauses.
 */
#include "apps/desktop/window/browser_job.hpp"

#include <gio/gio.h>

#include <chrono>
#include <thread>

#include "base/log.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/notice.hpp"

namespace corvalith::desktop {

namespace {
constexpr int kTries = 3;
}  // namespace

std::optional<std::string> open_with_default_handler(const std::string& address) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return std::nullopt;
  // Copied before the GError is freed below, since the message belongs to it.
  std::string text = error ? error->message : "the system has no browser for it";
  if (error) g_error_free(error);
  return text;
}

void run_browser_job(const std::string& address, const engine::EngineRef& engine, const OpenAddress& open,
                     std::chrono::milliseconds between_tries) {
  std::optional<std::string> failure;
  for (int i = 0; i < kTries; ++i) {
    // No pause before the first try: three tries wait twice, 1400 ms at the default.
    if (i > 0) std::this_thread::sleep_for(between_tries);
    failure = open(address);
    if (!failure) return;
  }
  base::log_error(base::kDefaultLogTarget, "couldn't open the browser error={}", *failure);
  if (engine) {
    engine::Notice n;
    n.key = "browser";
    n.level = engine::NoticeLevel::Warn;
    n.message = "Corvalith couldn't open your browser";
    n.detail = "Try again in a moment, or open your browser first.";
    engine::publish_notice(*engine, std::move(n));
  }
}

void open_url_in_browser(std::string address, engine::EngineRef engine, OpenAddress open) {
  // The detached thread can outlive this call, so it owns all it uses.
  std::thread([address = std::move(address), engine = std::move(engine), open = std::move(open)] {
    run_browser_job(address, engine, open);
  }).detach();
}

}  // namespace corvalith::desktop
