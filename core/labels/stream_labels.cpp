/*
 * Keeps the label state in step with incoming events. One event passes through the latest values,
 * the session and all-time stats, the held months and the trains. Months come in through a fill
 * and leave once their window no longer matches the clock; while a load is pending, events are
 * also buffered so the fill can replay them. This code reads the pending count but neither changes
 * it nor empties the buffer.
 */
#include "core/labels/stream_labels.hpp"

#include <algorithm>

#include "core/labels/label_config_check.hpp"

namespace corvalith::core {
namespace {

bool is_reversal(const Event& e) { return std::holds_alternative<kind::Reversal>(e.kind); }

// The end is exclusive, so an event at exactly window.end belongs to the next month. A reversal
// passes whatever its time, since it refers to another event.
bool counts_in(const Event& e, MonthBounds window) {
  return is_reversal(e) || (e.occurred_at >= window.start && e.occurred_at < window.end);
}

ComboTrain new_train(const TrainConfig& c) {
  ComboTrain t;
  t.train_window_s = c.window_s;
  t.train_step_s = c.step_s;
  t.train_max_s = c.max_s;
  t.train_threshold = c.threshold;
  return t;
}

}  // namespace

ZoneKey label_zone(const LabelOptions& options) {
  // An unknown name falls back to the offset, so such a label shares its month with the labels
  // that set that offset alone.
  if (options.timezone && is_supported_time_zone(*options.timezone)) return ZoneKey{*options.timezone};
  return ZoneKey{options.timezone_offset_min};
}

TrainConfig label_train_config(const LabelOptions& o) {
  return {o.train_window_s, o.train_step_s, o.train_max_s, o.train_threshold};
}

MonthBounds zone_month(const ZoneKey& zone, std::int64_t now_ms) {
  if (const auto* name = std::get_if<std::string>(&zone.zone)) return local_month_bounds_in_zone(now_ms, *name, 0);
  return local_month_bounds(now_ms, std::get<std::int32_t>(zone.zone));
}

bool is_month_source(LabelSource s) {
  switch (s) {
    case LabelSource::MonthlyFollows:
    case LabelSource::MonthlySubs:
    case LabelSource::MonthlyBits:
    case LabelSource::MonthlyTips:
    case LabelSource::MonthlyRaids:
    case LabelSource::TopTipMonthly:
    case LabelSource::TopSupporterMonthly: return true;
    default: return false;
  }
}

void tally_label_event(StreamLabelState& state, const Event& event, std::int64_t now_ms) {
  // Returning before the buffer as well keeps test events out of a later replay.
  if (event.origin == EventOrigin::Test) return;
  track_latest_event(state.latest, event);
  tally_event_into_stats(state.session, event);
  tally_event_into_stats(state.all_time, event);
  if (state.pending_month_loads > 0 && state.buffered.size() < kMostBufferedLabelEvents) {
    state.buffered.push_back(event);
  }
  for (auto it = state.months.begin(); it != state.months.end();) {
    auto& month = it->second;
    // The clock decides whether the month is still the current one; further down, the event's own
    // time decides whether it belongs in it.
    if (zone_month(it->first, now_ms) != month.window) {
      it = state.months.erase(it);  // a new month: the next look loads it
      continue;
    }
    if (counts_in(event, month.window)) tally_event_into_stats(month.totals, event);
    ++it;
  }
  // Events that come before a label has asked for a train still count towards the default one.
  if (state.trains.empty()) state.trains.emplace_back(kDefaultTrain, new_train(kDefaultTrain));
  for (auto& [config, train] : state.trains) train_add_event(train, event, now_ms);
}

bool roll_label_months(StreamLabelState& state, std::int64_t now_ms) {
  return std::erase_if(state.months, [&](const auto& m) { return zone_month(m.first, now_ms) != m.second.window; }) >
         0;
}

void fill_month_stats(StreamLabelState& state, const ZoneKey& zone, MonthBounds window, LabelStats loaded,
                      std::uint64_t high_water_seq) {
  for (const auto& e : state.buffered) {
    // With a high-water mark of 10, event 10 is already in the loaded stats and event 11 is added.
    if (e.seq > high_water_seq && counts_in(e, window)) tally_event_into_stats(loaded, e);
  }
  state.months.insert_or_assign(zone, MonthTotals{window, std::move(loaded)});
}

// The pointer leads into a vector: making or removing a train can move the others, so use it
// before the next call that may do so.
ComboTrain* train_for_config(StreamLabelState& state, const TrainConfig& config, std::int64_t now_ms) {
  for (auto& [c, train] : state.trains) {
    if (c == config) return &train;
  }
  if (state.trains.size() >= kMostTrains) {
    // The search runs in order of making, so the oldest idle train goes first.
    const auto idle = std::ranges::find_if(state.trains, [&](const auto& t) { return !label_values_at(t.second, now_ms).active; });
    if (idle == state.trains.end()) return nullptr;
    state.trains.erase(idle);
  }
  return &state.trains.emplace_back(config, new_train(config)).second;
}

const ComboTrain* find_train(const StreamLabelState& state, const TrainConfig& config) {
  for (const auto& [c, train] : state.trains) {
    if (c == config) return &train;
  }
  return nullptr;
}

}  // namespace corvalith::core
