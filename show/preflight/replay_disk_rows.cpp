/*
 * Adds the replay buffer row and the disk row to run.checks. Each asks OBS when the rig holds an
 * OBS client and otherwise reads the Studio's statistics, suspending until the answer is there. A
 * failed read never reaches the caller as an error: it becomes a warning in the replay row and an
 * unknown free space in the disk row.
 */
#include "show/preflight/replay_disk_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "base/time.hpp"
#include "core/show/health_advice.hpp"
#include "engine/error.hpp"
#include "engine/obs_error_record.hpp"
#include "engine/studio_host/reads/studio_stats_view.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/client/obs_error.hpp"
#include "obs/control/obs_stats.hpp"

namespace corvalith::show {

using core::ChecklistRow;
using core::ChecklistStatus;

namespace {

using json::member;

// Both states are Ok, since a buffer that isn't running yet is expected to start with the show.
ChecklistRow replay_row(bool running) {
  return {"replay", "Replay buffer", ChecklistStatus::Ok, running ? "Running." : "Starts with the show.", std::nullopt};
}

}  // namespace

async::Task<void> add_replay_row(PreflightRun& run) {
  if (!run.rig || !run.config.replay_buffer) co_return;
  if (const auto* client = run.rig->obs()) {
    auto asking = client->request("GetReplayBufferStatus");
    auto answer = co_await std::move(asking);
    if (!answer) {
      auto error = engine::obs_engine_error(obs::classify_obs_error(std::move(answer.error())));
      run.checks.push_back({"replay", "Replay buffer", ChecklistStatus::Warn, engine::to_text(error), std::nullopt});
      co_return;
    }
    const json::Value* active = member(*answer, "outputActive");
    // A missing or non-boolean outputActive counts as not running, so it gives "Starts with the
    // show." and no warning. get<bool>() is reached only for a boolean.
    run.checks.push_back(replay_row(active != nullptr && active->is_boolean() && active->get<bool>()));
    co_return;
  }
  auto reading = engine::studio_stats(run.engine);
  auto stats = co_await std::move(reading);
  if (!stats) {
    run.checks.push_back({"replay", "Replay buffer", ChecklistStatus::Warn, engine::to_text(stats.error()), std::nullopt});
    co_return;
  }
  const json::Value* replay = member(*stats, "replay");
  // Without a "replay" member there is nothing to search for "active", so the null is passed on
  // and the row says the buffer isn't running.
  const json::Value* active = replay == nullptr ? nullptr : member(*replay, "active");
  run.checks.push_back(replay_row(active != nullptr && active->is_boolean() && active->get<bool>()));
}

async::Task<void> add_disk_row(PreflightRun& run) {
  std::optional<double> free_mb;
  if (run.rig) {
    if (const auto* client = run.rig->obs()) {
      // Clamped at 0 before the cast: a clock at -5 ms would otherwise wrap to a huge unsigned
      // number.
      auto asking =
          obs::obs_get_stats(*client, static_cast<std::uint64_t>(std::max<std::int64_t>(base::now_unix_ms(), 0)));
      if (auto stats = co_await std::move(asking)) free_mb = stats->available_disk_space;
    } else {
      auto reading = engine::studio_stats(run.engine);
      auto stats = co_await std::move(reading);
      const json::Value* mb = stats ? member(*stats, "disk_free_mb") : nullptr;
      if (mb != nullptr && mb->is_number()) free_mb = mb->get<double>();
    }
  }
  // free_mb is also empty here after a failed read or a disk_free_mb that isn't a number, and the
  // advice has to cope with that.
  run.checks.push_back(core::disk_space_advice(free_mb, run.config.min_disk_gb));
}

}  // namespace corvalith::show
