/*
 * Builds one JSON object with an overlay's config and the state its widgets show. Events and chat
 * are read from the database, newest first, then filtered and turned round to oldest first; the
 * rest comes from the engine's settings and in-memory state. Costlier parts are gathered only when
 * a widget needs them, but their keys are still written, empty or null. If a database read fails,
 * the caller gets that error and no partial snapshot.
 */
#include "engine/overlays/overlay_snapshot.hpp"

#include <algorithm>
#include <string>

#include "base/json/json.hpp"
#include "core/labels/goals.hpp"
#include "engine/accounts/channel_totals.hpp"
#include "engine/chat/chat_highlight.hpp"
#include "engine/chat/recent_chat.hpp"
#include "engine/clock.hpp"
#include "engine/designs/overlay_pages.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

namespace {

using core::WidgetKind;

// Five minutes: with a stream started at 10:00, chat from 9:55 on is kept.
constexpr std::int64_t kChatBeforeStartMs = 300'000;
// Six hours, counted back from now when there is no live stream with a known start.
constexpr std::int64_t kChatWhileOfflineMs = 21'600'000;

// True when at least one widget is of one of the given kinds; an overlay without widgets gives
// false.
bool has_widget(const core::Overlay& o, std::initializer_list<WidgetKind> kinds) {
  return std::ranges::any_of(o.widgets, [&](const core::Widget& w) { return std::ranges::find(kinds, w.kind) != kinds.end(); });
}

json::Value events_array(const std::vector<core::Event>& events) {
  json::Value out = json::Value::array();
  for (const auto& e : events) out.push_back(json::to_value(e));
  return out;
}

// Newest first, hidden rows left out.
async::Task<EngineResult<std::vector<core::Event>>> newest_events(EngineRef engine, std::vector<std::string> kinds,
                                                                  std::uint32_t limit) {
  // The kinds are moved into the lambda, so the database work holds its own copy and doesn't
  // depend on the caller's list.
  auto read = run_blocking(*engine, [kinds = std::move(kinds), limit](store::Database& db)
                                        -> store::StoreResult<std::vector<core::Event>> {
    auto page = store::list_events_page(db, std::nullopt, limit, kinds, true);
    if (!page) return std::unexpected(std::move(page.error()));
    std::vector<core::Event> out;
    out.reserve(page->size());
    for (auto& [seq, event] : *page) out.push_back(std::move(event));
    return out;
  });
  co_return co_await std::move(read);
}

// Decides which events belong in the list: live ones only, and of a fixed set of kinds. Any kind
// not named here, such as a chat message, is left out.
bool listed(const core::Event& e) {
  if (e.origin != core::EventOrigin::Live) return false;
  using K = core::EventKind;
  // A subscription that has a gifter is dropped; gifts come into the list as GiftBatch events.
  if (const auto* s = std::get_if<K::Subscription>(&e.kind)) return !s->gifted_by;
  // A tip in any status other than Captured stays out.
  if (const auto* t = std::get_if<K::Tip>(&e.kind)) return t->status == core::TipStatus::Captured;
  return std::holds_alternative<K::Follow>(e.kind) || std::holds_alternative<K::Raid>(e.kind) ||
         std::holds_alternative<K::GiftBatch>(e.kind) || std::holds_alternative<K::PlatformGift>(e.kind) ||
         std::holds_alternative<K::PaidMessage>(e.kind) || std::holds_alternative<K::RewardRedemption>(e.kind);
}

}  // namespace

// Takes events newest first and returns at most kSnapshotEvents of them, oldest first. Events that
// aren't listed don't use up the limit: from C, B, A with B unlisted, the result is A, C.
std::vector<core::Event> recent_listed_events(std::vector<core::Event> newest_first) {
  std::vector<core::Event> kept;
  for (auto& e : newest_first) {
    if (kept.size() == kSnapshotEvents) break;
    if (listed(e)) kept.push_back(std::move(e));
  }
  std::ranges::reverse(kept);
  return kept;
}

async::Task<EngineResult<json::Value>> build_overlay_snapshot(EngineRef engine, core::Overlay overlay) {
  json::Value state = json::Value::object();

  std::vector<core::Event> events;
  if (has_widget(overlay, {WidgetKind::Alerts, WidgetKind::Events})) {
    // The kinds narrow the query, but origin, gifter and tip status are checked only afterwards.
    // The list can therefore come out shorter than its limit even when older events would fit.
    auto read = newest_events(engine, {"follow", "subscription", "gift_batch", "platform_gift", "paid_message", "tip",
                                       "raid", "reward_redemption"},
                              kSnapshotEventRows);
    auto got = co_await std::move(read);
    if (!got) co_return std::unexpected(std::move(got.error()));
    events = recent_listed_events(std::move(*got));
  }
  state["events"] = events_array(events);

  std::vector<core::Event> chat;
  if (has_widget(overlay, {WidgetKind::Chat})) {
    const std::int64_t now = engine->clock().now_unix_ms();
    const std::int64_t since = engine->settings().read([&](const SettingsState& s) {
      // A start time of 0 or less counts as unknown and falls back to the offline span, even while
      // live.
      return any_live(s) && s.stream.started_at > 0 ? s.stream.started_at - kChatBeforeStartMs : now - kChatWhileOfflineMs;
    });
    auto read = newest_events(engine, {"chat_message"}, kSnapshotChatRows);
    auto got = co_await std::move(read);
    if (!got) co_return std::unexpected(std::move(got.error()));
    for (auto& e : *got) {
      // Skips only this row and doesn't end the loop, so the result doesn't rely on the rows being
      // sorted by occurred_at.
      if (e.occurred_at < since) continue;
      // A message without a source id can't be looked up as deleted, so it is kept.
      if (e.source_id && is_message_deleted(*engine, e.platform, *e.source_id)) continue;
      chat.push_back(std::move(e));
    }
    std::ranges::reverse(chat);
  }
  state["chat"] = events_array(chat);

  // Viewers and goals are written for every overlay, whatever its widgets; only the credits depend
  // on one. All of it is turned into JSON inside the callback, so nothing refers to the settings
  // state afterwards.
  engine->settings().read([&](const SettingsState& s) {
    json::Value viewers = json::Value::object();
    for (const auto& [platform, count] : s.viewers) viewers[std::string(core::platform_name(platform))] = count;
    state["viewers"] = std::move(viewers);
    json::Value goals = json::Value::array();
    for (const auto& g : s.goals) goals.push_back(json::to_value(core::goal_to_view(g)));
    state["goals"] = std::move(goals);
    state["credits"] = has_widget(overlay, {WidgetKind::EndCredits}) ? json::to_value(s.stream.credits) : json::Value(nullptr);
  });
  // Null comes first, so the key exists both when no widget asks for it and when nothing is
  // highlighted now.
  state["chat_highlight"] = nullptr;
  if (has_widget(overlay, {WidgetKind::ChatHighlight})) {
    if (auto h = engine->chat_highlight().current()) state["chat_highlight"] = json::to_value(*h);
  }
  state["channel_totals"] =
      has_widget(overlay, {WidgetKind::Counter}) ? json::to_value(channel_totals_snapshot(*engine)) : json::Value(nullptr);
  // The label values, polls, giveaways, the show's countdown and the music
  // player are filled once the engine keeps them.
  state["labels"] = json::Value::object();
  state["label_trains"] = json::Value::object();
  state["poll"] = nullptr;
  state["giveaway"] = nullptr;

  json::Value data = json::Value::object();
  data["overlay"] = overlay_config_json(overlay);
  // The state is moved, not copied, so every key must be set before this line.
  data["state"] = std::move(state);
  co_return data;
}

}  // namespace corvalith::engine
