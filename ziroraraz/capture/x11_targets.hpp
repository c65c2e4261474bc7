// What a screen or window capture can point at, read from the X server: the displays
// (RandR monitors, or the whole screen when the server has none) and the visible,
// titled top-level windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::ziroraraz {

struct DisplayRecord {
  std::string id;    // the monitor's output name (for example HDMI-1)
  std::string name;  // the same, or "screen" for a server without monitors
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool primary = false;  // the server's primary monitor; the whole screen counts as one
};

struct WindowRecord {
  std::string title;
  std::string app;  // the window's class name, possibly empty
  std::uint32_t handle = 0;
  std::uint32_t process_id = 0;  // _NET_WM_PID; 0 when the window doesn't say
};

// Both lists read over a connection of their own; empty when no X server answers.
[[nodiscard]] std::vector<DisplayRecord> list_display_records();
[[nodiscard]] std::vector<WindowRecord> list_windows();

// The process of the window the window manager marks active
// (_NET_ACTIVE_WINDOW, then that window's _NET_WM_PID); none when no X server
// answers, no window is active or it names no process.
[[nodiscard]] std::optional<std::uint32_t> active_window_process();
// The program a process runs: its executable's file name, else its short
// name; none when the process is gone.
[[nodiscard]] std::optional<std::string> process_program_name(std::uint32_t process_id);

// The display a saved choice names: by id or name (ASCII case ignored) when one is
// given and is not "dummy", else by position; an error text when there is none.
[[nodiscard]] std::optional<DisplayRecord> find_display(const std::vector<DisplayRecord>& displays,
                                                        std::uint32_t position,
                                                        const std::optional<std::string>& display_id,
                                                        std::string& error);

}  // namespace corvalith::ziroraraz
