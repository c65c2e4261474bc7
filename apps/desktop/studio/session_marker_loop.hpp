// Keeps the Studio's session marker current for the life of the program: every
// tick it asks the window's thread which outputs the Studio holds and rewrites
// the marker only when that changed, so a run that ends abruptly leaves behind
// what was on the air. A tick the window can't take (busy, closed) is skipped.
//
//   engine->tasks().keep(async::spawn_abortable(executor, "session marker",
//                                               run_session_marker_loop(loop, data_folder)));
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "base/async/task.hpp"
#include "base/async/window_loop.hpp"

namespace corvalith::desktop {

inline constexpr std::chrono::seconds kSessionMarkerEvery{2};

// Runs until it is aborted.
[[nodiscard]] async::Task<void> run_session_marker_loop(std::shared_ptr<async::WindowLoop> loop,
                                                        std::filesystem::path data_folder,
                                                        std::chrono::steady_clock::duration every = kSessionMarkerEvery);

}  // namespace corvalith::desktop
