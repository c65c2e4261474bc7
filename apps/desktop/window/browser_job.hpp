// Opening a web address in the user's default browser, on a short-lived
// thread of its own: three tries 700 ms apart, then the user is told.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace corvalith::desktop {

// `open` hands the address to the system once and says whether it worked
// (the error's text otherwise); tests put in their own.
using OpenAddress = std::function<std::optional<std::string>(const std::string& address)>;

// The system's opener (GIO's default handler for the address).
[[nodiscard]] std::optional<std::string> open_with_default_handler(const std::string& address);

// Starts the thread; `engine` (may be none) gets the notice when every try failed.
void open_url_in_browser(std::string address, engine::EngineRef engine, OpenAddress open = open_with_default_handler);

inline constexpr std::chrono::milliseconds kBrowserRetryWait{700};

// The job's body, on the calling thread.
void run_browser_job(const std::string& address, const engine::EngineRef& engine, const OpenAddress& open,
                     std::chrono::milliseconds between_tries = kBrowserRetryWait);

}  // namespace corvalith::desktop
