// The main window's moves and resizes for the Studio's views. X has no move-size
// loop to ask about: the window counts as being moved or sized while its
// configure events (a new place or size) keep coming, that is when the last one
// came less than 300 ms ago. The tracker's steps run from those events, from a
// change of the window's maximized state and of its scale, and from settle
// timers on the main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "studio/lifecycle/studio_views.hpp"
#include "studio/lifecycle/window_tracker.hpp"

namespace corvalith::desktop {

inline constexpr auto kMoveSizeQuiet = std::chrono::milliseconds(300);

// From the last configure event that moved or sized the window (none: never).
[[nodiscard]] bool in_move_size_since(std::optional<std::chrono::steady_clock::time_point> last_change,
                                      std::chrono::steady_clock::time_point now);

// On the window's thread, from the main window's signals.
void main_window_configured(int x, int y, int width, int height);
void main_window_maximized_changed();
void main_window_scale_changed(double scale);
void main_window_shown(bool shown);
// At quit, before the Studio closes: the window's signals no longer reach the views,
// and the tracker forgets what it was following.
void detach_window_watch();

// The layer's move and resize members: a tracker step, and its news for the page.
[[nodiscard]] bool main_window_in_move_size();
[[nodiscard]] studio::DragState poll_window_drag();
void announce_view_drag(const studio::DragState& drag);
// Runs `fire` once on the main loop after `delay_ms` (0: at the next turn).
void run_after(std::uint32_t delay_ms, std::function<void()> fire);

}  // namespace corvalith::desktop
