/*
 * Answers a request for a still in stages, each of which either answers or leaves it to the next:
 * the recent stills, then for a device a check against the studio's state, then a direct read. The
 * check runs through window_call, while drawing and reading go to blocking workers. All requests
 * share one StillState, whose cache is filled by both ways of making a picture.
 */
#include "apps/desktop/studio/capture_stills.hpp"

#include <string>
#include <utility>
#include <variant>

#include "apps/desktop/studio/window_call.hpp"
#include "base/async/blocking.hpp"
#include "studio/host/reads/capture_device_check.hpp"
#include "studio/own_engine/source_views.hpp"
#include "ziroraraz/capture/camera_capture.hpp"

namespace corvalith::desktop {

namespace {

bool camera_listed(const std::string& device) {
  return ziroraraz::resolve_camera_device(device, ziroraraz::list_cameras()).has_value();
}

json::Value waiting_still() { return json::Value{{"image", nullptr}, {"waiting", true}}; }

}  // namespace

studio::HostTask<json::Value> run_command_on_window(async::WindowLoop& loop, studio::StillRequest request,
                                                    std::shared_ptr<StillState> stills) {
  // Taken now because the request is moved into the reading task further down.
  const auto key = studio::still_key_of(request);
  studio::DeviceListed listed = stills->device_listed ? stills->device_listed : studio::DeviceListed(camera_listed);
  if (!request.fresh) {
    auto looking = studio::cached_still(stills->cache, key, std::move(listed), studio::StillClock::now());
    auto cached = co_await std::move(looking);
    if (cached) co_return std::move(*cached);
  }
  const bool device = std::holds_alternative<studio::still::Named>(request.target);
  if (device) {
    studio::DeviceCheckInputs inputs{.kind = request.kind, .key = request.key, .value = request.value,
                                     .settings = json::Value{{request.key, request.value}}, .width = request.width};
    auto body = [inputs = std::move(inputs)](studio::StudioState& s) mutable {
      return studio::capture_device_check(s, std::move(inputs));
    };
    auto checking = window_call(loop, std::move(body));
    auto check = co_await std::move(checking);
    if (!check) co_return std::unexpected(std::move(check.error()));
    if (check->held) {
      // An older picture must not be answered again while the device is held without a new one.
      studio::drop_still(*stills->cache, key);
      co_return waiting_still();
    }
    // The collection's source can supply the picture, so it is drawn from a view of that source
    // and the device isn't opened.
    if (check->job) {
      auto draw = [view = std::move(*check->job), target = request.target] {
        return studio::draw_source_still(view, target);
      };
      auto drawing = async::spawn_blocking(std::move(draw));
      auto drawn = co_await std::move(drawing);
      if (!drawn) co_return std::unexpected(std::move(drawn.error().message));
      // An answer without a picture isn't kept, so the next request tries again.
      if (*drawn && (**drawn)["image"].is_string()) keep_still(*stills->cache, key, **drawn, studio::StillClock::now());
      co_return std::move(*drawn);
    }
    // Only a camera is opened for a still; other devices have none to show.
    if (!studio::is_camera_kind(request.kind)) co_return studio::no_still();
  }
  // Waiting here suspends the coroutine and not a worker: with two reads under way, a third
  // request occupies no thread.
  auto waiting_for_permit = stills->captures->acquire();
  auto permit = co_await std::move(waiting_for_permit);
  auto take = [request = std::move(request), readers = stills->readers] {
    return studio::take_direct_still(request, readers);
  };
  auto taking = async::spawn_blocking(std::move(take));
  auto taken = co_await std::move(taking);
  // Given back before the results are looked at, so a failed read frees its place as well.
  permit.release();
  // The outer error is the worker's, the inner one the still's own. Both return before keep_still,
  // so a failure is never answered from the cache.
  if (!taken) co_return std::unexpected(std::move(taken.error().message));
  if (!*taken) co_return std::unexpected(std::move(taken->error()));
  keep_still(*stills->cache, key, **taken, studio::StillClock::now());
  co_return std::move(**taken);
}

}  // namespace corvalith::desktop
