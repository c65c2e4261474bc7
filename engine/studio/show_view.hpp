// Publishing a show session: to the page as the live frame "show" with the
// session given, and to the overlays as the "state" frame with the countdown's
// end that the show state holds. Call it after releasing the show lock.
#pragma once

#include <optional>

#include "base/json/value_fwd.hpp"
#include "core/show/show_session.hpp"

namespace corvalith::engine {

class Engine;

// A copy of the current or last session.
[[nodiscard]] std::optional<core::ShowSession> show_session_snapshot(const Engine& engine);
// {"countdown_ends_at": number or null}, from the stored session.
[[nodiscard]] json::Value overlay_show_state(const Engine& engine);
// Also wakes the show timer.
void show_view(const Engine& engine, std::optional<core::ShowSession> session);

}  // namespace corvalith::engine
