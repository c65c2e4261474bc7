/*
 * Brings the one recorded cutter in line with the go-live config, in a fixed order: a run that
 * ended by itself is cleared, a run that is unneeded or has other cut settings is stopped, and a
 * new one is started if still needed. The record in `state.cutter` holds the run's status
 * receiver, stop signal, cut settings and task, and a pass decides from it what is running.
 * Starting needs FFmpeg and the vertical ingest; when either is absent the pass ends with no
 * cutter recorded.
 */
#include "engine/golive_tasks/loop/cutter_supervision.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/ffmpeg/find_ffmpeg.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "golive/cutter/cut_command.hpp"
#include "golive/cutter/vertical_cutter.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

using golive::DestinationCanvas;
using golive::DestinationConfig;

bool cutter_needed(const golive::GoLiveConfig& config, const std::map<std::string, DestinationConfig>& paused) {
  if (config.vertical_source != golive::VerticalSource::Cut) return false;
  return std::ranges::any_of(config.destinations, [&](const DestinationConfig& d) {
    return d.enabled && d.canvas == DestinationCanvas::Vertical && !paused.contains(d.id);
  });
}

// The run goes after the lock: its stop fires and the cutter ends by itself.
void stop_run(std::optional<CutterRun> run) {
  if (run) fire_signal(run->stop);
}

}  // namespace

async::Task<void> supervise_vertical_cutter(EngineRef engine) {
  GoLiveState& state = engine->golive();
  const auto config = golive_config_clone(state);
  const bool needed = cutter_needed(config, state.paused.get());

  auto ended = state.cutter.update([](std::optional<CutterRun>& run) {
    std::optional<CutterRun> out;
    // A closed status means the cutter's sender is gone. Taking the run out here gets it reported
    // once and lets the code below start a new one.
    if (run && run->status.closed()) out = std::exchange(run, std::nullopt);
    return out;
  });
  if (ended) {
    base::log_warn(kLog, "Go live: the vertical cutter stopped unexpectedly, starting it again");
    ended.reset();
  }

  const auto running_cut =
      state.cutter.read([](const std::optional<CutterRun>& run) -> std::optional<golive::CutConfig> {
        if (run) return run->cut;
        return std::nullopt;
      });
  if (running_cut) {
    if (needed && *running_cut == config.cut) co_return;
    stop_run(state.cutter.exchange(std::nullopt));
    if (!needed) co_return;
  }
  if (!needed) co_return;

  const auto ffmpeg = find_ffmpeg(state.data_folder.get());
  if (!ffmpeg) co_return;  // a download of FFmpeg runs the reconcile again once it is there
  auto asking = golive_vertical_ingest_url(engine);
  auto target = co_await std::move(asking);
  if (!target) co_return;  // the ingest isn't running: the next reconcile tries again

  // The sender moves into the cutter, so the channel closes when the cutter ends, which is what
  // the next pass looks for.
  auto [status_tx, status_rx] = async::watch(golive::CutState{golive::cut_state::Waiting{}});
  SignalCell stop = new_signal_cell();
  golive::CutterInputs inputs{*ffmpeg, golive::cutter_encoder_order(config.cut.encoder == golive::CutEncoder::Processor),
                              target->address + "/" + target->key, config.cut};
  auto main_hub = get_or_create_hub(state, std::string(kMainHub), false);
  // The cutter subscribes to `stop` before the record takes the cell, so a stop fired through the
  // record reaches it.
  auto task = async::spawn_abortable(
      engine->executor(), "golive vertical cutter",
      golive::vertical_cutter(std::move(inputs), std::move(main_hub), std::move(status_tx), stop.subscribe()));
  stop_run(state.cutter.exchange(CutterRun{std::move(status_rx), std::move(stop), config.cut, std::move(task)}));
}

}  // namespace corvalith::engine
