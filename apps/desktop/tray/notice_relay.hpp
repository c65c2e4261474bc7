// Warnings and errors the engine reports as "notice" frames become system
// notifications titled "Corvalith" while the main window is not visible; with
// the window up, the page shows them itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::desktop {

inline constexpr std::size_t kNoticeTextMax = 300;

// The notification's text for a live frame, or none when the frame is not a
// warning or error notice.
[[nodiscard]] std::optional<std::string> notice_text(std::string_view frame);

// Until the live bus closes; `deliver` gets each notice's text and shows it
// when the main window is not visible.
[[nodiscard]] async::Task<void> run_notice_relay(engine::EngineRef engine,
                                                 std::function<void(std::string text)> deliver);

// libnotify: one notification titled "Corvalith"; a failure is logged at debug.
void show_system_notification(const std::string& body);

}  // namespace corvalith::desktop
