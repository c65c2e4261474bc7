#include "apps/desktop/window/window_state.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "apps/desktop/window/main_window.hpp"
#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"

namespace corvalith::desktop {

CORVALITH_JSON_RECORD_FORM(WindowState, "WindowState", json::field("x", &WindowState::x),
                           json::field("y", &WindowState::y), json::field("width", &WindowState::width),
                           json::field("height", &WindowState::height),
                           json::field("maximized", &WindowState::maximized),
                           json::field("fullscreen", &WindowState::fullscreen));

std::filesystem::path window_state_path() {
  std::filesystem::path config;
  if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v == '/') {
    config = v;
  } else {
    const char* home = std::getenv("HOME");
    config = std::filesystem::path(home && *home ? home : "/") / ".config";
  }
  return config / "com.vuzururazazevo.corvalith" / ".window-state.json";
}

std::optional<WindowState> load_window_state(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  auto state = json::from_text<WindowState>(text);
  if (!state || state->width < kMainWindowMinWidth || state->height < kMainWindowMinHeight) return std::nullopt;
  return *state;
}

void save_window_state(const std::filesystem::path& path, const WindowState& state) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << json::to_text(state);
    if (!out) {
      base::log_debug(base::kDefaultLogTarget, "couldn't save the window state error=write failed");
      return;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) base::log_debug(base::kDefaultLogTarget, "couldn't save the window state error={}", ec.message());
}

}  // namespace corvalith::desktop
