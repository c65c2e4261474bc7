// Combo trains: support events that come close together. Events warm up
// toward the threshold within a window; then a train runs, each further
// event extending it by a step within a cap; a refund can take it back to
// warm-up. The label shows its level, count and timer.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

struct TrainEntry {
  std::string key;  // the supporter key
  std::string name;
  std::optional<std::string> source_id;
  std::int64_t at = 0;  // when it was counted (not the event's own time)
  bool operator==(const TrainEntry&) const = default;
};

struct RunningTrain {
  std::vector<TrainEntry> entries;  // in arrival order
  std::int64_t ends_at = 0;
};

// One per set of train settings; a 0 in window, step or threshold acts as 1.
struct ComboTrain {
  std::deque<TrainEntry> pending;  // warm-up, oldest first
  std::optional<RunningTrain> train;
  std::set<std::string, std::less<>> reversed_ids;
  std::uint32_t train_window_s = 120;
  std::uint32_t train_step_s = 15;
  std::uint32_t train_max_s = 300;
  std::uint32_t train_threshold = 3;
};

// What a label shows of a train at one moment.
struct TrainView {
  bool active = false;
  std::uint32_t level = 0;
  std::uint32_t events = 0;
  std::uint32_t contributors = 0;
  std::optional<std::string> latest_actor;
  std::int64_t remaining_ms = 0;
  std::optional<std::int64_t> ends_at;
  std::uint32_t warmup_count = 0;
  std::uint32_t threshold = 0;
  bool operator==(const TrainView&) const = default;
};
CORVALITH_JSON_RECORD(TrainView);

void train_add_event(ComboTrain& t, const Event& e, std::int64_t now_ms);
// Ends a train whose time is up and drops warm-up that fell out of the
// window; true when a running train ended.
bool train_prune(ComboTrain& t, std::int64_t now_ms);
void train_reverse(ComboTrain& t, std::string_view source_id, std::int64_t now_ms);
TrainView label_values_at(const ComboTrain& t, std::int64_t now_ms);
// The label's text from its template; empty while no train runs or when the
// template does not parse.
std::string render_label(const ComboTrain& t, std::string_view template_text, std::int64_t now_ms);

}  // namespace corvalith::core
