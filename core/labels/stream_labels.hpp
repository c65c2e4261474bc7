// The stream labels' one in-memory state: the latest supporters, the tallies of
// the session, of all time and of the current month per time zone, and the combo
// trains by their settings. Kept up to date event by event so no label has to ask
// the event log; a month's tally is loaded once per zone and dropped when the
// month is over. Plain state owned by the caller, who guards it with one lock.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/labels/combo_train.hpp"
#include "core/labels/label_options.hpp"
#include "core/labels/label_stats.hpp"
#include "core/labels/time_zones.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

// Where a month begins: a named zone the labels know, or a fixed offset in minutes.
struct ZoneKey {
  std::variant<std::string, std::int32_t> zone;
  friend auto operator<=>(const ZoneKey&, const ZoneKey&) = default;
  friend bool operator==(const ZoneKey&, const ZoneKey&) = default;
};

struct TrainConfig {
  std::uint32_t window_s = 120;
  std::uint32_t step_s = 15;
  std::uint32_t max_s = 300;
  std::uint32_t threshold = 3;
  friend auto operator<=>(const TrainConfig&, const TrainConfig&) = default;
  friend bool operator==(const TrainConfig&, const TrainConfig&) = default;
};
inline constexpr TrainConfig kDefaultTrain{};
inline constexpr std::size_t kMostTrains = 24;
inline constexpr std::size_t kMostBufferedLabelEvents = 10'000;

struct MonthTotals {
  MonthBounds window;
  LabelStats totals;
};

struct StreamLabelState {
  LatestValues latest;
  LabelStats session;
  LabelStats all_time;
  // Events that came while a month load ran, replayed into the loaded month.
  std::vector<Event> buffered;
  std::map<ZoneKey, MonthTotals> months;
  std::vector<std::pair<TrainConfig, ComboTrain>> trains;  // in the order they were made
  std::uint32_t pending_month_loads = 0;
};

// The zone of a label's months: its named zone when the labels know it, else its offset.
[[nodiscard]] ZoneKey label_zone(const LabelOptions& options);
[[nodiscard]] TrainConfig label_train_config(const LabelOptions& options);
// The zone's month around `now_ms`.
[[nodiscard]] MonthBounds zone_month(const ZoneKey& zone, std::int64_t now_ms);
[[nodiscard]] bool is_month_source(LabelSource source);

// One audience event into every tally, month and train; a test event changes nothing.
void tally_label_event(StreamLabelState& state, const Event& event, std::int64_t now_ms);

// Drops the months that are over; true when one was dropped.
bool roll_label_months(StreamLabelState& state, std::int64_t now_ms);

// A month loaded from the event log, with the events that came meanwhile replayed
// into it: those above `high_water_seq` (the log's newest when it was read) that
// lie in the month, and every reversal.
void fill_month_stats(StreamLabelState& state, const ZoneKey& zone, MonthBounds window, LabelStats loaded,
                      std::uint64_t high_water_seq);

// The train of these settings, made when there is room: with 24 trains the first
// one not running makes way; none when every one runs.
[[nodiscard]] ComboTrain* train_for_config(StreamLabelState& state, const TrainConfig& config, std::int64_t now_ms);
[[nodiscard]] const ComboTrain* find_train(const StreamLabelState& state, const TrainConfig& config);

}  // namespace corvalith::core
