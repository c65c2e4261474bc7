/*
 * Merges what the engine knows into the statistics document the Studio host answers with. A
 * request takes the host from its slot, waits for the document, passes a host failure on as it is,
 * and hands a document that did come to the sidechain notices. Then the engine's records, go-live
 * state and clock are read into one plain struct, and a separate step writes that struct into the
 * document. The writing step touches nothing but its two arguments, so it can be tried with
 * literal documents. Gathering looks into the document too, so it can't start before the host has
 * answered.
 */
#include "engine/studio_host/reads/studio_stats_view.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "base/json/finite_number.hpp"
#include "base/json/json.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/golive/destination_statuses.hpp"
#include "engine/golive/main_stream_reasons.hpp"
#include "engine/studio_host/reads/sidechain_notices.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

namespace {

using json::finite_or_null;

// Halves away from zero.
double to_whole(double v) { return std::round(v); }
// Scaling by ten first makes the rounding fall on the tenth: 3.26 becomes 32.6, then 33, then 3.3.
// An infinity stays one, so callers pass the result through finite_or_null.
double to_tenth(double v) { return std::round(v * 10.0) / 10.0; }

// Gives a pointer into the document itself, so writes through it change the answer. Null stands
// for a missing member as well as one of another kind, which lets callers skip it without creating
// it.
json::Value* object_member(json::Value& v, const char* name) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(name);
  return it != v.end() && it->is_object() ? &*it : nullptr;
}

// The cast to signed lets a time later than now give a negative age, which is below any positive
// window. The bound is exclusive: with a window of 10000 an age of 9999 counts and 10000 doesn't.
bool recent(std::int64_t now_ms, const core::AutoQualityState& s, std::int64_t window_ms) {
  return now_ms - static_cast<std::int64_t>(s.last_problem_at) < window_ms;
}

// Any JSON number; anything else is 0.
double delay_mb_of(json::Value& stats) {
  const auto* stream = object_member(stats, "stream");
  if (stream == nullptr) return 0;
  const auto held = stream->find("delay_mb");
  return held != stream->end() && held->is_number() ? held->get<double>() : 0;
}

bool troubled(const golive::DestinationStatus& s) {
  namespace state_of = golive::destination_state;
  return std::holds_alternative<state_of::Failed>(s.state) || std::holds_alternative<state_of::Reconnecting>(s.state);
}

StatsAdditions read_additions(const Engine& engine, const json::Value& stats) {
  StatsAdditions out;
  out.health = engine.live_watch().health_verdict.get();
  // The destination counts serve only to cap the verdict's score, so without a verdict they stay 0
  // and the go-live state isn't read for them.
  if (out.health && stats.is_object()) {
    const auto states = destination_states(engine.golive());
    out.destinations = states.size();
    out.troubled = static_cast<std::size_t>(std::count_if(states.begin(), states.end(), troubled));
  }
  const auto now = engine.clock().now_unix_ms();
  out.upload_struggling = upload_struggled_within(engine.live_watch(), now, kStrugglingWindowMs);
  out.upload_trouble = upload_struggled_within(engine.live_watch(), now, kTroubleWindowMs);
  // The Studio may have gone since its document came: then nothing drains.
  if (auto host = studio_host_or_unavailable(engine)) out.draining = (*host)->output_stats();
  // The const document can't grow a missing member, so its presence is settled before indexing. A
  // reconnect reason is looked for only when there is no failure.
  if (stats.is_object() && stats.contains("stream") && stats["stream"].is_object()) {
    out.failure = main_failure_reason(engine.golive());
    if (!out.failure) out.reconnect_reason = main_reconnect_reason(engine.golive());
  }
  return out;
}

}  // namespace

bool upload_struggled_within(const LiveWatchRecords& records, std::int64_t now_ms, std::int64_t window_ms) {
  const auto recent_group = [&](const auto& g) { return recent(now_ms, g.second, window_ms); };
  const bool group = records.auto_quality_groups.read(
      [&](const auto& groups) { return std::any_of(groups.begin(), groups.end(), recent_group); });
  if (group) return true;
  return records.auto_quality_main.read(
      [&](const core::AutoQualityState& main) { return recent(now_ms, main, window_ms); });
}

void add_engine_view(json::Value& stats, const StatsAdditions& a) {
  if (!stats.is_object()) return;
  if (a.health) {
    // A copy, as the additions are const. One trouble in three destinations turns a score of 95
    // into 75, while 60 stays 60; three in three leaves 95, since the stream's failure then tells
    // the story.
    auto verdict = *a.health;
    if (a.troubled >= 1 && a.troubled < a.destinations) verdict.score = std::min(verdict.score, kPartlyFailingScore);
    stats["health"] = json::to_value(verdict);
  }
  if (auto* engine = object_member(stats, "engine")) {
    if (auto* missed = object_member(*engine, "missed_recent")) (*missed)["upload_trouble"] = a.upload_trouble;
  }
  // A NaN is not more than 0.
  if (const double held = delay_mb_of(stats); a.draining || held > 0) {
    // A drain supplies both figures when there is one; otherwise the size held in the document is
    // used and the remaining time is 0.
    const bool draining = a.draining.has_value();
    const auto remaining = draining ? finite_or_null(to_whole(a.draining->seconds)) : json::Value(0.0);
    stats["delay"] = json::Value{{"draining", draining},
                                 {"remaining_s", remaining},
                                 {"mb", finite_or_null(to_tenth(draining ? a.draining->megabytes : held))}};
  }
  if (auto* stream = object_member(stats, "stream")) {
    (*stream)["upload_struggling"] = a.upload_struggling;
    // The Studio sends, but its destinations say whether anyone receives it.
    if (a.failure) {
      (*stream)["active"] = false;
      (*stream)["reconnecting"] = false;
      (*stream)["error"] = *a.failure;
    } else if (a.reconnect_reason) {
      (*stream)["reconnecting"] = true;
      (*stream)["reconnecting_reason"] = *a.reconnect_reason;
    }
  }
}

async::Task<EngineResult<json::Value>> studio_stats(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // This reference keeps the host alive through the wait, even if the slot is given another one
  // meanwhile.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->stats();
  auto stats = from_host(co_await std::move(asking));
  held.reset();
  if (!stats) co_return stats;
  record_sidechain_cycles(engine, *stats);
  // The slot is looked up afresh in there, so a host that left during the wait adds no drain.
  add_engine_view(*stats, read_additions(engine, *stats));
  co_return stats;
}

}  // namespace corvalith::engine
