/*
 * Turns the open health record of an ending stream into a finished one and stores it.
 * finish_stream_health takes the record out of the engine, closes it with
 * close_stream_health_record and then waits for a blocking job to write it. Closing touches
 * nothing but its arguments. The Studio's figures pass through readers that answer nothing for a
 * missing or unusable value, which leaves the record's own figure standing, and the destinations
 * become rows in the order they were given.
 */
#include "engine/health/stream_health_end.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/json/codec.hpp"
#include "base/json/members.hpp"
#include "base/log.hpp"
#include "engine/health/open_health_record.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {

namespace {

using json::member;
using json::object_member;

constexpr base::LogTarget kLog{"corvalith_engine::health"};

std::optional<double> real_number(const json::Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// A count: a non-negative number, a fraction cut off.
std::optional<std::uint64_t> count(const json::Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  // Asked before the signed case, so that a value above the int64 maximum never passes through a
  // signed type.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    const auto i = v->get<std::int64_t>();
    return i < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(i));
  }
  const double d = v->get<double>();
  // Negated so that NaN is turned away too; -0.5 also gives nothing, while 812.9 goes on and ends
  // as 812.
  if (!(d >= 0)) return std::nullopt;
  // As a double this literal rounds to 2^64, the first value that no longer fits; casting it or
  // anything larger would be undefined behaviour.
  if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(d);
}

// Rates, load and memory replace the record's value, while the three frame counters keep the
// larger one: with 50 lagged frames in the record and 40 in the stats, 50 stays.
void take_studio_stats(store::StreamHealthRecord& r, const json::Value& settings) {
  const json::Value* stats = object_member(settings, "stats");
  if (!stats) return;
  if (auto fps = real_number(member(*stats, "fps"))) r.avg_fps = *fps;
  if (auto ms = real_number(member(*stats, "frame_ms"))) r.frame_ms = *ms;
  if (auto cpu = real_number(member(*stats, "cpu"))) r.cpu_pct = static_cast<float>(*cpu);
  if (auto mb = count(member(*stats, "memory_mb"))) r.memory_mb = *mb;
  if (auto n = count(member(*stats, "lagged"))) r.lagged_frames = std::max(r.lagged_frames, *n);
  if (auto n = count(member(*stats, "skipped"))) r.skipped_frames = std::max(r.skipped_frames, *n);
  if (auto n = count(member(*stats, "frames"))) r.rendered_frames = std::max(r.rendered_frames, *n);
}

store::DestinationHealthSnapshot destination_row(const EndingDestination& d) {
  store::DestinationHealthSnapshot row;
  row.platform = std::string(json::enum_name(d.kind));
  row.target = d.name ? *d.name : d.id;
  row.state = std::string(destination_state_word(d.status));
  if (d.status) {
    // Attempts and detail are copied just for the states that give them a meaning. A live or
    // stopped destination leaves both row fields at their defaults, even if its status still holds
    // a detail.
    switch (d.status->state) {
      case DestinationRunState::Reconnecting:
      case DestinationRunState::Failed:
        row.reconnects = d.status->attempts;
        row.last_error = d.status->detail;
        break;
      case DestinationRunState::Paused:
        row.last_error = d.status->detail;
        break;
      default:
        break;
    }
  }
  row.kbps = d.kbps;
  row.dropped_frames = d.dropped_frames;
  row.total_frames = d.total_frames;
  row.rtt_ms = d.rtt_ms;
  row.lost_pct = d.lost_pct;
  return row;
}

}  // namespace

std::string_view destination_state_word(const std::optional<DestinationRunStatus>& status) {
  if (!status) return "off";
  switch (status->state) {
    case DestinationRunState::Waiting: return "waiting";
    case DestinationRunState::Connecting: return "connecting";
    case DestinationRunState::Live: return "live";
    case DestinationRunState::Reconnecting: return "reconnecting";
    case DestinationRunState::Failed: return "failed";
    case DestinationRunState::Stopped: return "stopped";
    case DestinationRunState::Paused: return "paused";
  }
  // Reached only with a value outside the enum. The switch has no default, so a compiler that
  // warns about unhandled enum values can point out a newly added state.
  return "off";
}

store::StreamHealthRecord close_stream_health_record(store::StreamHealthRecord record, const StreamEnd& end) {
  // A record stored as live would be taken for an unclean end at the next start.
  record.live = false;
  record.ended_at = end.ended_at;
  // Milliseconds cut to whole seconds: 71'999 - 10'000 = 61'999 gives 61. The comparison also
  // keeps a negative difference from becoming a huge unsigned number.
  record.duration_s = end.ended_at > record.started_at
                          ? static_cast<std::uint64_t>(end.ended_at - record.started_at) / 1000
                          : 0;
  if (end.studio_settings) take_studio_stats(record, *end.studio_settings);
  std::vector<store::DestinationHealthSnapshot> rows;
  for (const auto& d : end.destinations) {
    if (!d.in_stream) continue;
    rows.push_back(destination_row(d));
    record.dropped_frames = std::max(record.dropped_frames, d.dropped_frames);
  }
  // Replaces whatever rows the record had, also when no destination took part and the new list is
  // empty.
  record.destinations = std::move(rows);
  return record;
}

async::Task<void> finish_stream_health(EngineRef engine, StreamEnd end) {
  // Taken out before the first wait, so a second call for the same stream finds nothing and can't
  // store it twice.
  std::optional<store::StreamHealthRecord> open = engine->health().take();
  if (!open) co_return;
  store::StreamHealthRecord closed = close_stream_health_record(std::move(*open), end);
  // The job owns the record, so nothing in it depends on this coroutine's locals; `mutable` lets
  // the record be moved on into the store.
  auto job = run_blocking(*engine, [closed = std::move(closed)](store::Database& db) mutable {
    return store::save_stream_health_record(db, std::move(closed));
  });
  auto stored = co_await std::move(job);
  if (!stored) base::log_warn(kLog, "couldn't store the stream's health record error={}", to_text(stored.error()));
}

}  // namespace corvalith::engine
