// Window-state memory: the main window's size, position, maximized and full
// screen states, kept in "window-state.json" of the data folder and put back
// when the window is made again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::desktop {

struct WindowState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};
CORVALITH_JSON_RECORD(WindowState);

inline constexpr std::string_view kWindowStateFile = "window-state.json";

[[nodiscard]] std::filesystem::path window_state_path(const std::filesystem::path& data_dir);

// None when the file is missing or unreadable, or holds a size below the
// window's minimum.
[[nodiscard]] std::optional<WindowState> load_window_state(const std::filesystem::path& path);
// Written whole; a failure is logged at debug and otherwise ignored.
void save_window_state(const std::filesystem::path& path, const WindowState& state);

}  // namespace corvalith::desktop
