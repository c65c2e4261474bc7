// The desktop Studio's outputs that aren't streams: the recording and a source's
// own, remuxing, the replay buffer, the virtual camera with its set-up for every
// program, and NDI.
#include <optional>
#include <string>
#include <utility>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/studio/window_call.hpp"
#include "base/async/blocking.hpp"
#include "studio/host/changes/settings_task.hpp"
#include "studio/host/outputs/camera_every_app.hpp"
#include "studio/host/outputs/camera_ndi_tasks.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/outputs/remux_task.hpp"
#include "studio/host/outputs/replay_tasks.hpp"
#include "studio/host/outputs/source_recording_tasks.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/scenes/studio_host_results.hpp"

namespace corvalith::desktop {

using studio::HostResult;
using studio::StudioState;

// A source recording starts with the profile's settings as they are on disk now.
studio::HostTask<json::Value> DesktopStudio::record_source(std::string source, bool on) {
  // The body owns copies of the folder path and the source's name, so it needs nothing of this
  // object or of the caller's arguments by the time it runs on the window's thread.
  auto body = [data = context_.data_folder, source = std::move(source), on](
                  StudioState& s) -> HostResult<json::Value> {
    // A stop returns before the settings are read, since only a start depends on them.
    if (!on) return studio::stop_source_recording(s, source);
    (void)studio::studio_settings(s, data);
    // What studio_settings returned was dropped, so a failure there doesn't end the call. The
    // answer, file or error, comes from this start alone.
    return studio::start_source_recording(s, source);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::set_recording(bool on) {
  if (on) {
    // Start and stop are separate bodies because each has one extra step: the start reads the
    // settings first, the stop applies a pending canvas afterwards.
    auto start = [data = context_.data_folder](StudioState& s) {
      (void)studio::studio_settings(s, data);
      return studio::start_recording(s);
    };
    co_return co_await window_call(*loop_, std::move(start));
  }
  auto stop = [](StudioState& s) {
    // The stop's answer is kept while the canvas is applied. That step therefore runs after the
    // recording was told to stop, and also when the stop answered with an error.
    auto stopped = studio::stop_recording(s);
    studio::apply_pending_canvas(s);
    return stopped;
  };
  co_return co_await window_call(*loop_, std::move(stop));
}

studio::HostTask<json::Value> DesktopStudio::recording_status() {
  auto body = [](StudioState& s) { return studio::recording_status(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::set_recording_paused(bool paused) {
  auto body = [paused](StudioState& s) -> HostResult<json::Value> {
    // The two results hold different types, so an error has to be moved into a new unexpected. On
    // success the caller gets the status read in the same body, which already shows the new paused
    // state.
    if (auto set = studio::set_recording_paused(s, paused); !set) return std::unexpected(std::move(set.error()));
    return studio::recording_status(s);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::split_recording_file() {
  auto body = [](StudioState& s) -> HostResult<json::Value> {
    if (auto split = studio::split_recording_file(s); !split) return std::unexpected(std::move(split.error()));
    // A split has nothing to report, so success is a null JSON value and only the error carries
    // words. add_chapter answers the same way.
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::add_chapter(std::string title) {
  auto body = [title = std::move(title)](StudioState& s) -> HostResult<json::Value> {
    if (auto added = studio::add_chapter(s, title); !added) return std::unexpected(std::move(added.error()));
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::remux(std::string path) {
  auto body = [path = std::move(path)](StudioState& s) { return studio::remux_task(s, path); };
  co_return co_await window_call(*loop_, std::move(body));
}

// The buffer starts with the profile's settings as they are on disk now.
studio::HostTask<json::Value> DesktopStudio::set_replay_buffer(bool on) {
  auto body = [data = context_.data_folder, on](StudioState& s) {
    if (on) (void)studio::studio_settings(s, data);
    // Turning on comes after the settings, turning off comes before the pending canvas. The result
    // is held so that the canvas step can't replace it as the answer.
    auto set = studio::set_replay_buffer(s, on);
    if (!on) studio::apply_pending_canvas(s);
    return set;
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::save_replay_buffer() {
  auto body = [](StudioState& s) { return studio::save_replay_buffer(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::set_virtual_camera(bool on, std::optional<std::string> source) {
  // Mutable because the captured source is moved out in the call. The body is therefore good for
  // one run.
  auto body = [on, source = std::move(source)](StudioState& s) mutable {
    auto set = studio::set_virtual_camera(s, on, std::move(source));
    if (!on) studio::apply_pending_canvas(s);
    return set;
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::virtual_camera_setup() {
  // This needs no StudioState, only camera_system_, so it answers without a trip through the
  // window's loop.
  co_return studio::virtual_camera_setup_to_json(studio::camera_setup_status(camera_system_));
}

studio::HostTask<json::Value> DesktopStudio::setup_virtual_camera(bool every_app) {
  // The registration goes to spawn_blocking and not to window_call, so the window's loop isn't
  // held up by it. The lambda takes its own copy of camera_system_ for that reason.
  auto change = [every_app, system = camera_system_] { return studio::register_camera_for_every_app(every_app, system); };
  auto changed = co_await async::spawn_blocking(std::move(change));
  // Two results are nested here: the outer one tells whether the blocking call itself went
  // through, the inner one whether the registration did. Either error ends the method before the
  // Studio's camera is touched.
  if (!changed) co_return std::unexpected(std::move(changed.error().message));
  if (!*changed) co_return std::unexpected(std::move(changed->error()));
  auto restart = [](StudioState& s) { return studio::setup_virtual_camera(s); };
  auto restarted = co_await window_call(*loop_, std::move(restart));
  // A failure here is answered as an error although the registration above has already been made;
  // nothing takes it back.
  if (!restarted) co_return std::unexpected(std::move(restarted.error()));
  // The first star opens the blocking call's result, the second the registration's. The answer is
  // the set-up that the registration returned, not anything from the restart.
  co_return studio::virtual_camera_setup_to_json(**changed);
}

studio::HostTask<json::Value> DesktopStudio::set_ndi_output(bool on, std::string name) {
  std::optional<std::string> announced;
  // An empty name becomes no name at all: "" is passed on as nullopt, "Desk" as "Desk".
  if (!name.empty()) announced = std::move(name);
  auto body = [on, announced = std::move(announced)](StudioState& s) mutable {
    auto set = studio::set_ndi_output(s, on, std::move(announced));
    if (!on) studio::apply_pending_canvas(s);
    return set;
  };
  co_return co_await window_call(*loop_, std::move(body));
}

}  // namespace corvalith::desktop
