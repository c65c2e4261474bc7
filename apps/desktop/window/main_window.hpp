// The main window: the one window that shows the local server's "/app/". The
// page globals (the server's address and the per-run token) are given to
// "/app/" pages of the top frame only, the navigation guard keeps the window
// on "/app/", new windows are refused (http and https go to the browser), and
// pages get no permission of any kind.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "apps/desktop/system/deep_link.hpp"
#include "engine/engine.hpp"

struct _GtkWindow;

namespace corvalith::desktop {

// Set once the local server listens.
struct DesktopState {
  std::string api;  // "http://127.0.0.1:47820", no trailing "/"
  std::string token;
  engine::EngineRef engine;  // told when the browser can't be opened
};

inline constexpr int kMainWindowWidth = 1240;
inline constexpr int kMainWindowHeight = 800;
inline constexpr int kMainWindowMinWidth = 380;
inline constexpr int kMainWindowMinHeight = 600;

// "window.__CORVALITH__ = Object.freeze({...})" (with `views`: the Studio's native
// views can lie under this page), run only where the page's
// address is under `api` + "/app/".
[[nodiscard]] std::string page_globals_script(std::string_view api, std::string_view token);

// `api` + "/app/", with the route of a waiting link.
[[nodiscard]] std::string main_window_address(std::string_view api, const std::optional<std::string>& link);

// The rest runs on the window's thread only.

// Shows and focuses the window, or creates it at the waiting link's route
// (the pending link is then cleared). Nothing without a state.
void open_main_window(const DesktopState* state, PendingDeepLink& pending);
[[nodiscard]] bool main_window_exists();
[[nodiscard]] bool main_window_visible();
// Runs script in the window's page; false when there is no window.
bool run_in_main_window(const std::string& script);
// What a close of the window does (hide it to the tray, or start the quit);
// without one, the window is hidden.
void set_main_window_close_handler(std::function<void()> on_close);
// Hides the window without ending anything.
void hide_main_window();
// Asks whether to quit (`quit` runs) or to minimize the window, for a desktop
// with no tray to hide it in; one question at a time.
inline constexpr const char* kCloseQuestionTitle = "Quit Corvalith?";
void ask_quit_or_minimize(std::function<void()> quit);
// The page's address as the web view has it now (tests and the benchmark).
[[nodiscard]] std::string main_window_uri();
[[nodiscard]] bool main_window_loaded();
void destroy_main_window();
// Where the page's top-left corner sits in the window, in the window's pixels.
[[nodiscard]] std::pair<int, int> main_page_origin();
// The window for dialogs to stand over; null when there is none.
[[nodiscard]] _GtkWindow* main_gtk_window();

}  // namespace corvalith::desktop
