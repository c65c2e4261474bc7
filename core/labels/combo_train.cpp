/*
 * Runs a combo train: events gather in pending until enough fall within the window, then become a
 * running train that each further event prolongs. train_add_event and train_reverse change the
 * state and call train_prune first, so expired entries never count. label_values_at and
 * render_label only read, and judge expiry against the given time themselves. A train and its
 * warm-up are not filled together: starting one empties pending, and falling below the threshold
 * moves the entries back.
 */
#include "core/labels/combo_train.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/saturating.hpp"
#include "core/model/contributor_key.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

CORVALITH_JSON_RECORD_FORM(TrainView, "TrainView", field("active", &TrainView::active),
                           field("level", &TrainView::level), field("events", &TrainView::events),
                           field("contributors", &TrainView::contributors),
                           field("latest_actor", &TrainView::latest_actor),
                           field("remaining_ms", &TrainView::remaining_ms), field("ends_at", &TrainView::ends_at),
                           field("warmup_count", &TrainView::warmup_count), field("threshold", &TrainView::threshold))

namespace {

constexpr std::int64_t kMaxEventAgeMs = 3'600'000;

std::int64_t seconds(std::uint32_t s) { return static_cast<std::int64_t>(s) * 1000; }
// At least one second: a window of 0 would drop entries the moment they are added.
std::int64_t window_ms(const ComboTrain& t) { return seconds(std::max<std::uint32_t>(t.train_window_s, 1)); }
// At least 1, so an empty warm-up can't count as a full one.
std::size_t threshold(const ComboTrain& t) { return std::max<std::uint32_t>(t.train_threshold, 1); }

bool has_source(const TrainEntry& e, std::string_view id) { return e.source_id && *e.source_id == id; }

// The person an event counts for, or none when it does not count.
const Actor* counted_actor(const Event& e, bool& pays) {
  pays = false;
  if (const auto* f = std::get_if<kind::Follow>(&e.kind)) return &f->actor;
  if (const auto* r = std::get_if<kind::Raid>(&e.kind)) return &r->from;
  // A gifted subscription counts for nobody here; a gift batch counts once, for its gifter.
  if (const auto* s = std::get_if<kind::Subscription>(&e.kind)) return s->gifted_by ? nullptr : &s->actor;
  if (const auto* g = std::get_if<kind::GiftBatch>(&e.kind)) return &g->gifter;
  if (const auto* p = std::get_if<kind::PlatformGift>(&e.kind)) return &p->actor;
  // From here on the event is money; the caller uses this to hide anonymous payers.
  pays = true;
  if (const auto* m = std::get_if<kind::PaidMessage>(&e.kind)) return m->money.minor >= 1 ? &m->actor : nullptr;
  if (const auto* t = std::get_if<kind::Tip>(&e.kind)) {
    // A tip that is not captured, or is worth nothing, does not count.
    return t->status == TipStatus::Captured && t->money.minor >= 1 ? &t->actor : nullptr;
  }
  return nullptr;
}

std::string timer_text(std::int64_t remaining_ms) {
  // Rounded up, so 1 ms still shows 00:01 and the timer reaches zero only at the end; 61,001 ms
  // gives 01:02.
  const std::int64_t s = remaining_ms / 1000 + (remaining_ms % 1000 != 0 ? 1 : 0);
  if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
  return fmt::format("{:02}:{:02}", s / 60, s % 60);
}

}  // namespace

// True when a running train ended in this call.
bool train_prune(ComboTrain& t, std::int64_t now) {
  bool ended = false;
  // The end time itself is already outside the train.
  if (t.train && now >= t.train->ends_at) {
    t.train.reset();
    t.pending.clear();
    ended = true;
  }
  const std::int64_t window = window_ms(t);
  // An entry aged exactly one window is dropped.
  std::erase_if(t.pending, [&](const TrainEntry& e) { return base::sub_saturating(now, e.at) >= window; });
  return ended;
}

void train_reverse(ComboTrain& t, std::string_view source_id, std::int64_t now) {
  // Remembered even when nothing matches yet, so that an event arriving after its reversal is
  // turned away in train_add_event.
  t.reversed_ids.emplace(source_id);
  // Pruned before the removal: an expired train must end here, not send its entries back to
  // warm-up.
  train_prune(t, now);
  std::erase_if(t.pending, [&](const TrainEntry& e) { return has_source(e, source_id); });
  if (!t.train) return;
  std::erase_if(t.train->entries, [&](const TrainEntry& e) { return has_source(e, source_id); });
  // With enough entries left the train goes on, and its end time is not pulled back.
  if (t.train->entries.size() >= threshold(t)) return;
  // Too few left: back to warm-up with the times they were counted at.
  for (auto& e : t.train->entries) t.pending.push_back(std::move(e));
  t.train.reset();
}

void train_add_event(ComboTrain& t, const Event& e, std::int64_t now) {
  if (!is_live(e)) return;
  if (const auto* r = std::get_if<kind::Reversal>(&e.kind)) {
    train_reverse(t, r->original_source_id, now);
    return;
  }
  // Old events, such as ones delivered late, are ignored; exactly one hour still counts.
  if (base::sub_saturating(now, e.occurred_at) > kMaxEventAgeMs) return;
  bool pays = false;
  const Actor* actor = counted_actor(e, pays);
  if (actor == nullptr) return;
  if (e.source_id && !t.reversed_ids.empty() && t.reversed_ids.contains(*e.source_id)) return;
  // Without this, an event could prolong a train that is over or start one with stale entries.
  train_prune(t, now);

  TrainEntry entry;
  if (pays && actor->anonymous) {
    // Hidden payers share one key unless the platform gave an id.
    entry.name = "Anonymous";
    entry.key = contributor_key(e.platform, actor->id ? std::optional<std::string_view>(*actor->id) : std::nullopt,
                                entry.name);
  } else {
    entry.name = actor->display_name;
    entry.key = contributor_key(e.platform, *actor);
  }
  entry.source_id = e.source_id;
  // The time of counting, not of the event, so a late delivery gets a full window.
  entry.at = now;

  if (!t.train) {
    t.pending.push_back(std::move(entry));
    // The event that reaches the threshold starts the train and is part of it; with a threshold of
    // 1 the first event does.
    if (t.pending.size() >= threshold(t)) {
      RunningTrain run;
      run.entries.assign(std::make_move_iterator(t.pending.begin()), std::make_move_iterator(t.pending.end()));
      t.pending.clear();
      run.ends_at = base::add_saturating(now, window_ms(t));
      t.train = std::move(run);
    }
    return;
  }
  // The furthest end allowed, measured from now and not from the start, so a train can run on as
  // long as events keep coming.
  const std::int64_t cap = base::add_saturating(now, seconds(std::max(t.train_max_s, t.train_window_s)));
  const std::int64_t stepped = base::add_saturating(t.train->ends_at, seconds(std::max<std::uint32_t>(t.train_step_s, 1)));
  // With now at 100 s, an end at 130 s, a step of 10 s and a cap of 135 s, the new end is 135 s.
  // The outer max keeps an event from shortening the train when the cap lies before the current
  // end.
  t.train->ends_at = std::max(t.train->ends_at, std::min(cap, stepped));
  t.train->entries.push_back(std::move(entry));
}

// Changes nothing, so it can be asked for any time; a train past its end reads as inactive even
// before it is pruned.
TrainView label_values_at(const ComboTrain& t, std::int64_t now) {
  TrainView v;
  v.threshold = t.train_threshold;
  if (t.train && now < t.train->ends_at) {
    const auto& entries = t.train->entries;
    v.active = true;
    v.events = static_cast<std::uint32_t>(std::min<std::size_t>(entries.size(), UINT32_MAX));
    // Views into the entries' keys, enough to count each person once for the length of this call.
    std::set<std::string_view> keys;
    for (const auto& e : entries) keys.insert(e.key);
    v.contributors = static_cast<std::uint32_t>(std::min<std::size_t>(keys.size(), UINT32_MAX));
    if (!entries.empty()) v.latest_actor = entries.back().name;
    v.remaining_ms = std::max<std::int64_t>(base::sub_saturating(t.train->ends_at, now), 0);
    v.ends_at = t.train->ends_at;
    // One level per five events beyond the threshold: with a threshold of 3, events 3 to 7 are
    // level 1 and the 8th gives level 2. The test keeps the unsigned difference from wrapping when
    // the threshold is above the count.
    v.level = (v.events > t.train_threshold ? v.events - t.train_threshold : 0) / 5 + 1;
    v.warmup_count = v.events;
    return v;
  }
  const std::int64_t window = window_ms(t);
  for (const auto& e : t.pending) {
    // The same window as in train_prune, and entries later than the given time are left out.
    if (e.at <= now && base::sub_saturating(now, e.at) < window) ++v.warmup_count;
  }
  return v;
}

std::string render_label(const ComboTrain& t, std::string_view template_text, std::int64_t now) {
  const TrainView v = label_values_at(t, now);
  if (!v.active) return {};
  auto parts = parse_template(template_text);
  // A template that doesn't parse gives an empty label, just like no train.
  if (!parts) return {};
  const std::string timer = timer_text(v.remaining_ms);
  const std::string value = fmt::format("Lv.{} · {} events · {}", v.level, v.events, timer);
  const std::string events = std::to_string(v.events);
  // "value" and "name" both give the full line, such as "Lv.2 · 8 events · 00:12".
  const TemplateValues values = {
      {"value", value},  {"name", value},   {"level", std::to_string(v.level)},
      {"count", events}, {"events", events}, {"contributors", std::to_string(v.contributors)},
      {"timer", timer},  {"latest", v.latest_actor.value_or("")},
  };
  return render_template(*parts, values);
}

}  // namespace corvalith::core
