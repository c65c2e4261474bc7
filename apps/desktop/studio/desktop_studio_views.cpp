// The desktop Studio's native views over the main window's page: attached,
// placed together, given the pointer and paused, each on the window's thread.
#include <string>
#include <utility>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/studio/window_call.hpp"
#include "studio/host/windows/view_tasks.hpp"
#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::desktop {

using studio::StudioState;

// The flag is captured by value and the Studio state is touched only inside the body, which
// window_call is given along with the loop. Whatever window_call answers, failure included,
// becomes this task's result.
studio::HostTask<void> DesktopStudio::set_preview_paused(bool paused) {
  auto body = [paused](StudioState& s) { studio::set_views_paused(s, paused); };
  co_return co_await window_call(*loop_, std::move(body));
}

// The shared path of the three attach calls below, which differ only in the kind they pass.
studio::HostTask<void> DesktopStudio::attach_view(studio::ViewKind kind, studio::ViewPlacement at) {
  // The body owns copies of all it needs, so it reads neither this host nor the caller's arguments
  // when it runs. It is mutable because it moves the box out of its capture, so it is good for one
  // run only.
  auto body = [layer = context_.view_windows, kind, rect = std::move(at)](StudioState& s) mutable {
    return studio::attach_view_task(s, layer, kind, std::move(rect));
  };
  co_return co_await window_call(*loop_, std::move(body));
}

// Not a coroutine itself: it hands back attach_view's task, with the box moved into that call's
// own parameter.
studio::HostTask<void> DesktopStudio::attach_preview_view(studio::ViewPlacement at) {
  return attach_view(studio::ViewKind::Preview, std::move(at));
}
studio::HostTask<void> DesktopStudio::attach_program_view(studio::ViewPlacement at) {
  return attach_view(studio::ViewKind::Program, std::move(at));
}
studio::HostTask<void> DesktopStudio::attach_vertical_view(studio::ViewPlacement at) {
  return attach_view(studio::ViewKind::Vertical, std::move(at));
}

// All three boxes travel in one body, so a single call on the state places them together, where
// three separate calls could let other window work in between.
studio::HostTask<void> DesktopStudio::place_views(studio::ViewPlacement preview, studio::ViewPlacement program,
                                                  studio::ViewPlacement vertical) {
  auto body = [layer = context_.view_windows, p = std::move(preview), q = std::move(program),
               v = std::move(vertical)](StudioState& s) mutable {
    return studio::place_views_now(s, layer, std::move(p), std::move(q), std::move(v));
  };
  co_return co_await window_call(*loop_, std::move(body));
}

// The text is moved into the body, which keeps it alive for the call.
studio::HostTask<void> DesktopStudio::set_preview_cursor(std::string cursor) {
  auto body = [cursor = std::move(cursor)](StudioState& s) { studio::set_preview_cursor_now(s, cursor); };
  co_return co_await window_call(*loop_, std::move(body));
}

// False therefore has two meanings, not paused or not read, and a caller can't tell them apart.
studio::HostTask<bool> DesktopStudio::preview_paused() {
  // Returns a copy of the flag, so no reference into the state leaves the body.
  auto body = [](StudioState& s) { return s.preview_paused; };
  auto answer = co_await window_call(*loop_, std::move(body));
  // A window that doesn't get to the read reports no pause.
  if (!answer) co_return false;
  co_return *answer;
}

}  // namespace corvalith::desktop
