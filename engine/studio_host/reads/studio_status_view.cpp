/*
 * Turns the Studio host's two status answers into what the engine shows. The engine status always
 * comes out as a value: it starts as the offline one and is replaced once a host has been asked,
 * with the Safe Mode state put on last in either case. The stream status can fail, and a document
 * that does arrive is corrected from the go-live state, where a failure takes precedence over a
 * reconnect reason.
 */
#include "engine/studio_host/reads/studio_status_view.hpp"

#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "engine/golive/main_stream_reasons.hpp"
#include "engine/running_marker.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

StudioEngineStatus offline_studio_status() {
  StudioEngineStatus status;
  status.detail = std::string(kStudioUnavailable);
  return status;
}

async::Task<StudioEngineStatus> studio_status(const Engine& engine) {
  StudioEngineStatus view = offline_studio_status();
  if (auto host = studio_host_or_unavailable(engine)) {
    auto status = co_await (*host)->status();
    // Starts over from an empty view, so the offline sentence in `detail` doesn't linger once a
    // host has answered.
    view = StudioEngineStatus{};
    if (status) {
      view = studio_status_view(*status);
    } else {
      // A host that answers with an error is still there, so it counts as available; the other
      // fields keep their defaults.
      view.available = true;
    }
  }
  attach_safe_mode(engine, view);
  co_return view;
}

StudioEngineStatus studio_status_view(const studio::StudioStatus& status) {
  StudioEngineStatus view;
  view.available = status.available;
  view.running = status.open;
  view.version = status.engine;
  view.recovered = status.previous_session;
  return view;
}

void attach_safe_mode(const Engine& engine, StudioEngineStatus& view) {
  const auto safe = safe_mode_snapshot(engine);
  // Cleared first, so a view that already carried a state loses it when none of the three
  // conditions holds.
  view.safe_mode.reset();
  if (safe.active || safe.offer || safe.collection_pending) view.safe_mode = safe;
}

async::Task<EngineResult<json::Value>> studio_stream_status(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto status = from_host(co_await (*host)->group_status());
  // An error passes on as it is, and so does a document with no room for members, such as null.
  if (!status || !status->is_object()) co_return status;
  // The Studio sends, but its destinations say whether anyone receives it.
  if (auto failed = main_failure_reason(engine.golive())) {
    (*status)["active"] = false;
    (*status)["reconnecting"] = false;
    (*status)["error"] = std::move(*failed);
  } else if (auto reconnecting = main_reconnect_reason(engine.golive())) {
    (*status)["reconnecting"] = true;
    (*status)["reconnecting_reason"] = std::move(*reconnecting);
  }
  co_return status;
}

}  // namespace corvalith::engine
