/*
 * Starts, stops and toggles the Studio's outputs and turns the engine's results into obs-websocket
 * answers. Before acting, a switch reads the current state and refuses to repeat it. Recording,
 * replay buffer and camera go by the `active` flag in the statistics and then to their own engine
 * call, while the stream goes through set_stream, which leaves the step to the show's key actions.
 * A toggle reads the state, then calls obsws_set_output with the opposite, so the state is read
 * twice.
 */
#include "server/obsws/obsws_output_switch.hpp"

#include <optional>
#include <utility>

#include "engine/error.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/outputs/studio_virtual_camera.hpp"
#include "server/obsws/obsws_studio.hpp"
#include "show/sequence/show_keys.hpp"

namespace corvalith::server {

namespace {

constexpr std::uint16_t kOutputRunning = 500;
constexpr std::uint16_t kOutputNotRunning = 501;

bool active(const json::Value& stats, std::string_view kind) {
  const auto& a = data_member(data_member(stats, kind), "active");
  return a.is_boolean() && a.get<bool>();
}

// `start` is the request, not the state: a refused start means the output runs (500), a refused
// stop that it doesn't (501).
engine::ObswsRequestError already_in(bool start) {
  return start ? engine::obsws_request_error(kOutputRunning, "The output is already running.")
               : engine::obsws_request_error(kOutputNotRunning, "The output is not running.");
}

// Keeps the outcome and drops the value, so engine calls with different result types can share one
// answer.
template <class T>
engine::ObswsResult<void> as_request_result(const engine::EngineResult<T>& done) {
  if (!done) return std::unexpected(obsws_status_from_error(done.error()));
  return {};
}

async::Task<engine::ObswsResult<void>> set_stream(engine::EngineRef engine, bool start) {
  if (start) {
    auto reading = obsws_studio_stats(engine);
    auto stats = co_await std::move(reading);
    if (!stats) co_return std::unexpected(std::move(stats.error()));
    // Start looks just at the Studio's own stream, not at obsws_stream_is_on. In a countdown with
    // no stream running that would say on, and a start could never cut to live.
    if (active(*stats, "stream")) co_return std::unexpected(already_in(true));
    // The show's phase picks the step: start the show or only the stream, skip
    // the countdown, cut to live, or nothing while the show starts.
    auto going = show::go_live_key_action(engine);
    co_return as_request_result(co_await std::move(going));
  }
  // Stop uses the wider test, so a show in its countdown can be stopped before the stream is
  // active.
  auto asking = obsws_stream_is_on(engine);
  auto on = co_await std::move(asking);
  if (!on) co_return std::unexpected(std::move(on.error()));
  if (!*on) co_return std::unexpected(already_in(false));
  // A stream output live before the stop has its workers told to stop after
  // it, so none keeps sending once the request answered.
  const auto before = obsws_studio_host(*engine);
  // Noted before the stop, because afterwards the output may be gone and its statistics with it.
  const bool was_live = before && before->output_stats().has_value();
  // Ends a running show, hurries its delayed stop, or stops the Studio's stream.
  auto ending = show::end_key_action(engine);
  auto done = as_request_result(co_await std::move(ending));
  if (!done || !was_live) co_return done;
  // The host is looked up again after the wait, and may be missing by now.
  if (auto host = obsws_studio_host(*engine)) {
    auto stopping = host->stop_output_workers();
    co_await std::move(stopping);
  }
  co_return done;
}

}  // namespace

async::Task<engine::ObswsResult<bool>> obsws_stream_is_on(engine::EngineRef engine) {
  auto reading = obsws_studio_stats(engine);
  auto stats = co_await std::move(reading);
  if (!stats) co_return std::unexpected(std::move(stats.error()));
  if (active(*stats, "stream")) co_return true;
  if (auto host = obsws_studio_host(*engine)) {
    if (host->output_stats()) co_return true;
    // A status that can't be read says nothing either way.
    auto group = co_await host->group_status();
    // A null means that no group runs, which leaves the answer to the show's stage below.
    if (group && !group->is_null()) co_return true;
  }
  co_return engine->show().with([](const engine::ShowState& s) {
    switch (s.stage) {
      case core::ShowStage::Idle:
        return false;
      case core::ShowStage::Ending:
        // After the show, while its delayed stop keeps the stream running.
        return s.ending || s.stop_pending;
      case core::ShowStage::Starting:
      case core::ShowStage::PreShow:
      case core::ShowStage::Countdown:
      case core::ShowStage::Live:
        break;
    }
    return true;
  });
}

async::Task<engine::ObswsResult<void>> obsws_set_output(engine::EngineRef engine, std::string kind, bool start) {
  if (kind == "stream") {
    auto switching = set_stream(std::move(engine), start);
    co_return co_await std::move(switching);
  }
  auto reading = obsws_studio_stats(engine);
  auto stats = co_await std::move(reading);
  if (!stats) co_return std::unexpected(std::move(stats.error()));
  // One comparison covers both refusals: on with a start is 500, off with a stop is 501.
  if (active(*stats, kind) == start) co_return std::unexpected(already_in(start));
  if (kind == "record") {
    auto switching = engine::studio_set_recording(*engine, start);
    co_return as_request_result(co_await std::move(switching));
  }
  if (kind == "replay") {
    auto switching = engine::studio_set_replay_buffer(*engine, start);
    co_return as_request_result(co_await std::move(switching));
  }
  // Any other kind ends up here, so the caller must pass one of the four known words.
  auto switching = engine::studio_set_virtual_camera(*engine, start, std::nullopt);
  co_return as_request_result(co_await std::move(switching));
}

async::Task<engine::ObswsResult<json::Value>> obsws_toggle_output(engine::EngineRef engine, std::string kind) {
  bool on = false;
  if (kind == "stream") {
    auto asking = obsws_stream_is_on(engine);
    auto is_on = co_await std::move(asking);
    if (!is_on) co_return std::unexpected(std::move(is_on.error()));
    on = *is_on;
  } else {
    auto reading = obsws_studio_stats(engine);
    auto stats = co_await std::move(reading);
    if (!stats) co_return std::unexpected(std::move(stats.error()));
    on = active(*stats, kind);
  }
  // The state is read again inside; if it changed since the read above, this call can answer 500
  // or 501.
  auto switching = obsws_set_output(std::move(engine), std::move(kind), !on);
  auto done = co_await std::move(switching);
  if (!done) co_return std::unexpected(std::move(done.error()));
  // The state that was asked for, not one read back after the switch.
  co_return json::Value{{"outputActive", !on}};
}

}  // namespace corvalith::server
