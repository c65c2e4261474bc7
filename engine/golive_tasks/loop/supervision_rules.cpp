/*
 * Turns the states of the running destinations into two kinds of action: alerts and an ended show
 * when they fail, and backups that step in or out. The failure path compares the states with
 * `failed_ids`, publishes what is new, then asks whether the whole main picture is lost before it
 * stops the Studio and closes the show. The backup path keeps a timestamp per primary in
 * `failover.seen`, edits `failover.standbys` and leaves starting and stopping to the reconcile.
 * Nested updates open `running` first, an order to keep in new code.
 */
#include "engine/golive_tasks/loop/supervision_rules.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/bus/typed_frames.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

using golive::destination_state::Failed;
using golive::destination_state::Live;

// Carries what an alert needs out of the nested updates, so that frames are built and published
// after those have returned.
struct NewFailure {
  std::string label;
  std::string reason;
  std::optional<std::string> detail;
};

}  // namespace

// Works on one copy of the configuration throughout, so the labels and the final verdict agree
// even if settings change while it waits for the Studio.
async::Task<void> check_failed_destinations(EngineRef engine) {
  GoLiveState& state = engine->golive();
  const auto config = golive_config_clone(state);
  std::vector<NewFailure> fresh;
  state.running.update([&](auto& running) {
    state.failures.update([&](auto& failures) {
      state.failed_ids.update([&](auto& failed_ids) {
        for (auto& [id, r] : running) {
          const golive::DestinationStatus status = r.status.get();
          // Being live is what clears a failure and allows a later alert. A destination that goes
          // from failed to some other state and back to failed stays in `failed_ids` and isn't
          // announced twice.
          if (std::holds_alternative<Live>(status.state)) {
            failures.erase(id);
            failed_ids.erase(id);
          } else if (const auto* failed = std::get_if<Failed>(&status.state)) {
            // The status is refreshed on each pass, even when the alert has already gone out, so
            // the stored failure keeps the latest reason.
            failures[id] = status;
            if (failed_ids.insert(id).second) {
              // A destination can still be running after it was removed from the configuration;
              // its id then stands in for the label.
              const golive::DestinationConfig* d = find_destination(config, id);
              fresh.push_back({d ? destination_platform_label(*d) : id, failed->reason, failed->detail});
            }
          }
        }
      });
    });
  });
  for (auto& f : fresh) {
    LiveAlert alert;
    alert.id = "destination:" + f.label;
    alert.level = NoticeLevel::Error;
    alert.message = std::move(f.reason);
    alert.detail = std::move(f.detail);
    engine->bus().publish_live(build_live_alert_frame(alert));
  }

  // Only the Studio's own stream is stopped: an outside encoder is the user's to stop.
  const auto reason = every_enabled_destination_failed(*engine, config);
  if (!reason) co_return;
  auto host = studio_host_or_unavailable(*engine);
  if (!host) co_return;
  auto asking = (*host)->group_status();
  const auto main_output = co_await std::move(asking);
  // Without a main output there is no Studio stream to stop, so the show is left as it is too.
  if (!main_output || main_output->is_null()) co_return;
  base::log_warn(kLog, "Go live: every enabled destination failed; stopping Studio stream reason={}", *reason);
  auto stopping = studio_set_streaming(*engine, false);
  // A failed stop is logged and no more: the show still ends and the status still goes out, since
  // no destination is receiving the main picture.
  if (auto stopped = co_await std::move(stopping); !stopped) {
    base::log_warn(kLog, "couldn't stop Studio stream after destination failure error={}", to_text(stopped.error()));
  }
  if (auto ended = end_show_after_failure(*engine, *reason)) show_view(*engine, std::move(ended));
  publish_golive_status(*engine);
}

// Resets the show's pending work in all cases, but answers a session just when this call ended it.
// A second call finds the phase already `Ended` and answers none, so the failed step isn't added
// twice.
std::optional<core::ShowSession> end_show_after_failure(const Engine& engine, const std::string& reason) {
  const std::int64_t now = engine.clock().now_unix_ms();
  return engine.show().with([&](ShowState& s) -> std::optional<core::ShowSession> {
    cancel_stop_task(s);
    s.countdown.reset();
    s.at_zero_token.reset();
    s.stop_pending = false;
    // A show step still under way sees the new generation and gives up.
    if (s.stage != core::ShowStage::Idle || s.ending) {
      s.stage = core::ShowStage::Idle;
      s.ending = false;
      s.went_live = false;
      ++s.generation;
    }
    if (!s.session || s.session->phase == core::SessionPhase::Ended) return std::nullopt;
    auto& session = *s.session;
    session.phase = core::SessionPhase::Ended;
    session.ended_at = now;
    session.countdown_ends_at.reset();
    session.steps.push_back(core::ShowStep{"stream", "Go live", "failed", reason});
    return session;
  });
}

// Walks the destinations in configuration order and gives up at the first one that is enabled but
// not failed, including one that isn't running yet. With A failed for "x", B paused and C failed
// for "y", the answer is "x"; were C still connecting, there would be none.
std::optional<std::string> every_enabled_destination_failed(Engine& engine, const golive::GoLiveConfig& config) {
  GoLiveState& state = engine.golive();
  const auto standbys = state.failover.read([](const Failover& f) { return f.standbys; });
  auto statuses = state.running.update([](auto& running) {
    std::map<std::string, golive::DestinationStatus> out;
    for (auto& [id, r] : running) out.emplace(id, r.status.get());
    return out;
  });
  std::optional<std::string> first;
  bool any = false;
  for (const auto& d : config.destinations) {
    if (d.canvas != golive::DestinationCanvas::Main || !destination_is_enabled(config, standbys, d)) continue;
    auto it = statuses.find(d.id);
    // A paused destination counts neither way: it can't keep the stream alive, and if all of them
    // are paused `any` stays false and nothing is stopped.
    if (it != statuses.end() && std::holds_alternative<golive::destination_state::Paused>(it->second.state)) continue;
    const auto* failed = it == statuses.end() ? nullptr : std::get_if<Failed>(&it->second.state);
    if (!failed) return std::nullopt;
    if (!first) first = failed->reason;
    any = true;
  }
  return any ? first : std::nullopt;
}

async::Task<void> supervise_standby_backups(EngineRef engine, std::chrono::steady_clock::time_point now) {
  GoLiveState& state = engine->golive();
  // Trying instead of waiting keeps the loop from stalling behind a long go-live step. The timers
  // compare clock times rather than count ticks, so a skipped tick loses no time.
  auto guard = state.golive_lock.try_lock();
  if (!guard) co_return;
  const auto config = golive_config_clone(state);
  std::vector<std::string> primaries;
  for (const auto& [id, per] : config.advanced.per) {
    if (per.backup) primaries.push_back(id);
  }
  bool changed = false;
  state.running.update([&](auto& running) {
    state.start_blocked_reasons.update([&](auto& reasons) {
      state.failover.update([&](Failover& f) {
        // Forgets the timing of primaries that no longer have a backup, so that one given a backup
        // again starts a fresh hold.
        std::erase_if(f.seen, [&](const auto& e) {
          return std::find(primaries.begin(), primaries.end(), e.first) == primaries.end();
        });
        for (const auto& p : primaries) {
          const golive::DestinationConfig* d = find_destination(config, p);
          // The backup of a removed or disabled primary steps back at once, without the hold, as
          // there is nothing left to stand in for.
          if (!d || !d->enabled) {
            changed |= f.standbys.erase(p) > 0;
            continue;
          }
          auto r = running.find(p);
          const bool live = r != running.end() && std::holds_alternative<Live>(r->second.status.get().state);
          // A primary that neither runs nor was blocked from starting has not been tried, so it
          // isn't counted as down.
          if (r == running.end() && !reasons.contains(p)) continue;
          auto [seen, inserted] = f.seen.try_emplace(p, live, now);
          // The pair holds the last seen state and when it began, and restarts on each change. A
          // loss first seen at 100 s brings the backup in at 110 s; live again from 130 s, the
          // primary sends it away at 140 s. A short flicker in between starts the 10 s over.
          if (!inserted && seen->second.first != live) seen->second = {live, now};
          const bool held = now - seen->second.second >= kFailoverHold;
          if (f.standbys.contains(p)) {
            if (held && live) {
              base::log_info(kLog, "Go live: a destination is back, its backup stops dest={}", p);
              f.standbys.erase(p);
              changed = true;
            }
          } else if (held && !live) {
            base::log_info(kLog, "Go live: a destination can't send, its backup takes over dest={}", p);
            f.standbys.insert(p);
            changed = true;
          }
        }
      });
    });
  });
  // Reconciling is left until the updates have returned, and runs under the guard taken above, so
  // the new standbys take effect before another go-live step can get in.
  if (changed) {
    auto reconcile = golive_reconcile(engine, *guard);
    co_await std::move(reconcile);
  }
}

}  // namespace corvalith::engine
