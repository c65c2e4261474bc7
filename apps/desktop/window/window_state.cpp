/*
 * Keeps the main window's placement as a small JSON file. A load that fails at reading, parsing or
 * the size check gives the same empty answer, so callers can't tell a first run from a damaged
 * file.
 */
#include "apps/desktop/window/window_state.hpp"


#include "apps/desktop/window/main_window.hpp"
#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/whole_file.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::desktop {

namespace {
// Far above the few numbers it holds; a bigger file is not ours.
constexpr std::uint64_t kWindowStateLimit = 4096;
}  // namespace

// The quoted names are the keys in the file; a renamed one no longer matches files already saved.
CORVALITH_JSON_RECORD_FORM(WindowState, "WindowState", json::field("x", &WindowState::x),
                           json::field("y", &WindowState::y), json::field("width", &WindowState::width),
                           json::field("height", &WindowState::height),
                           json::field("maximized", &WindowState::maximized),
                           json::field("fullscreen", &WindowState::fullscreen));

std::filesystem::path window_state_path(const std::filesystem::path& data_dir) { return data_dir / kWindowStateFile; }

std::optional<WindowState> load_window_state(const std::filesystem::path& path) {
  const auto text = base::read_whole_file(path, kWindowStateLimit);
  if (!text) return std::nullopt;
  auto state = json::from_text<WindowState>(*text);
  // Only the size is checked: a negative position passes, as does one that is off the screen.
  if (!state || state->width < kMainWindowMinWidth || state->height < kMainWindowMinHeight) return std::nullopt;
  return *state;
}

void save_window_state(const std::filesystem::path& path, const WindowState& state) {
  // Creating the folder may fail without notice here; the write below reports its own error.
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (auto written = store::write_file_atomic(path, json::to_text(state)); !written) {
    base::log_debug(base::kDefaultLogTarget, "couldn't save the window state error={}", written.error().message());
  }
}

}  // namespace corvalith::desktop
