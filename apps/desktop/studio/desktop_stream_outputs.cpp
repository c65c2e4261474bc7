// The desktop Studio's stream outputs: its own stream, the vertical and lighter
// streams into the local ingest, the direct outputs and go-live's encode groups,
// each done on the window's thread.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/studio/window_call.hpp"
#include "studio/host/changes/settings_task.hpp"
#include "studio/host/outputs/direct_output_tasks.hpp"
#include "studio/host/outputs/encode_group_tasks.hpp"
#include "studio/host/outputs/extra_stream_tasks.hpp"
#include "studio/host/outputs/stream_cap_tasks.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/lifecycle/canvas_change.hpp"

namespace corvalith::desktop {

using studio::HostResult;
using studio::StudioState;

// The stream starts with the profile's settings as they are on disk now.
studio::HostTask<json::Value> DesktopStudio::start_stream(std::string server, std::string key,
                                                          std::vector<ziroraraz::ExtraQuality> qualities) {
  // The body owns the address, key and qualities as one StreamStart. It is mutable so that
  // start_stream can take them by move, which makes it good for one run.
  auto body = [data = context_.data_folder,
               start = studio::StreamStart{std::move(server), std::move(key), std::move(qualities)}](
                  StudioState& s) mutable {
    (void)studio::studio_settings(s, data);
    // The settings were read just before this, in the same body, so no other call on the window's
    // thread comes between reading and starting. Their result is dropped, and only the start's
    // error reaches the caller.
    return studio::start_stream(s, std::move(start));
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::stop_stream() {
  auto body = [](StudioState& s) {
    // The stream is stopped first and the pending canvas applied after it. The answer is null in
    // any case, as neither step's outcome is looked at.
    studio::stop_stream(s);
    studio::apply_pending_canvas(s);
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

// The extra streams start with the profile's settings as they are on disk now.
studio::HostTask<json::Value> DesktopStudio::start_vertical_stream(std::string server, std::string key) {
  // The empty braces mean no extra qualities: this stream goes out as a single one. The body isn't
  // mutable, so start is handed on as const and stays whole.
  auto body = [data = context_.data_folder, start = studio::StreamStart{std::move(server), std::move(key), {}}](
                  StudioState& s) -> HostResult<json::Value> {
    (void)studio::studio_settings(s, data);
    auto started = studio::start_vertical_stream(s, start);
    if (!started) return std::unexpected(std::move(started.error()));
    // The vertical start passes on a value of its own, where start_light_stream answers null on
    // success.
    return json::Value(*started);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::stop_vertical_stream() {
  auto body = [](StudioState& s) {
    // Unlike stop_stream, this leaves a pending canvas as it is, and so does stop_light_stream.
    studio::stop_vertical_stream(s);
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::start_light_stream(std::string server, std::string key) {
  auto body = [data = context_.data_folder, start = studio::StreamStart{std::move(server), std::move(key), {}}](
                  StudioState& s) -> HostResult<json::Value> {
    (void)studio::studio_settings(s, data);
    auto started = studio::start_light_stream(s, start);
    if (!started) return std::unexpected(std::move(started.error()));
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::stop_light_stream() {
  auto body = [](StudioState& s) {
    studio::stop_light_stream(s);
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::open_direct_output(std::string name, std::string url, std::string key,
                                                                bool simulcast) {
  // The four values are captured by move or copy, so the caller's coroutine arguments aren't
  // needed when the body runs. No settings are read here, in contrast to the streams above.
  auto body = [name = std::move(name), url = std::move(url), key = std::move(key), simulcast](StudioState& s) {
    return studio::open_direct_output(s, name, url, key, simulcast);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::close_direct_output(std::string name) {
  auto body = [name = std::move(name)](StudioState& s) {
    studio::close_direct_output(s, name);
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::direct_output_status(std::string name) {
  auto body = [name = std::move(name)](StudioState& s) { return studio::direct_output_status(s, name); };
  co_return co_await window_call(*loop_, std::move(body));
}

// The group starts with the profile's settings as they are on disk now.
studio::HostTask<json::Value> DesktopStudio::open_encode_group(golive::EncodeGroup group,
                                                               std::shared_ptr<golive::MediaHub> hub) {
  auto body = [data = context_.data_folder, group = std::move(group), hub = std::move(hub)](StudioState& s) mutable
      -> HostResult<json::Value> {
    (void)studio::studio_settings(s, data);
    // Both captures are given up here, which is why the body is mutable. Until then its hub
    // pointer keeps the hub alive, even if the caller has let go of its own.
    auto opened = studio::open_encode_group(s, std::move(group), std::move(hub));
    if (!opened) return std::unexpected(std::move(opened.error()));
    return json::Value(*opened);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::close_encode_group(std::string name) {
  auto body = [name = std::move(name)](StudioState& s) {
    // The close for a real stop: after it the pending canvas is applied, as after stop_stream.
    studio::close_encode_group(s, name, studio::GroupClose::Stop);
    studio::apply_pending_canvas(s);
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::close_switch_encode_group(std::string name) {
  auto body = [name = std::move(name)](StudioState& s) {
    // The same close marked as a switch, with no canvas applied afterwards. Use close_encode_group
    // where the canvas should follow.
    studio::close_encode_group(s, name, studio::GroupClose::Switch);
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::set_group_bitrate(std::string name, std::uint8_t percent) {
  // Compared before the name is moved into the body below; afterwards the string no longer holds
  // it.
  const bool main = name == golive::kMainEncodeGroup;
  auto body = [name = std::move(name), percent](StudioState& s) { return studio::set_group_bitrate(s, name, percent); };
  auto found = co_await window_call(*loop_, std::move(body));
  if (!found) co_return std::unexpected(std::move(found.error()));
  // A group that was found ends it here with true, and an unknown name that isn't the main group's
  // ends it with false. Only the main group's name with no such group goes on: its percentage, say
  // 50, is then given to the Studio's own stream.
  if (*found || !main) co_return json::Value(*found);
  auto stepped = co_await set_stream_bitrate(percent);
  if (!stepped) co_return std::unexpected(std::move(stepped.error()));
  // True means the step was handed to the window's thread. set_stream_bitrate drops the Studio's
  // own answer, so it doesn't prove that a stream changed.
  co_return json::Value(true);
}

studio::HostTask<void> DesktopStudio::set_stream_bitrate(std::uint8_t percent) {
  // The result is dropped on purpose of the void return type: the caller learns only whether the
  // window call itself failed.
  auto body = [percent](StudioState& s) { (void)studio::set_stream_bitrate(s, percent); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<std::optional<golive::EncodeGroupInfo>> DesktopStudio::encode_group_info(std::string name) {
  // The optional sits inside the task's result, so a caller tests twice: first whether the call
  // went through, then whether there is any info for that name.
  auto body = [name = std::move(name)](StudioState& s) { return studio::encode_group_info(s, name); };
  co_return co_await window_call(*loop_, std::move(body));
}

}  // namespace corvalith::desktop
