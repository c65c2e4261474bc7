/*
 * Fills a test engine's store with events, builds snapshots for overlays with chosen widgets and
 * reads the resulting JSON. The events must be logged before the snapshot is built, because its
 * event and chat lists come from stored rows. A separate test gives recent_listed_events a plain
 * vector, so its cap and order are checked without an engine.
 */
#include "engine/overlays/overlay_snapshot.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/clock.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {
namespace {

// The name also serves as the id, so it is copied there before the move takes it.
core::Actor person(std::string name) {
  core::Actor a;
  a.platform = core::Platform::Twitch;
  a.id = name;
  a.display_name = std::move(name);
  return a;
}

class OverlaySnapshot : public testing::EngineTest {
 protected:
  void log(core::EventKind kind, std::string source, std::int64_t at,
           core::EventOrigin origin = core::EventOrigin::Live) {
    core::Event e;
    // Has to come before `source` is moved from. The row's id is made from the source ("f1" gives
    // "e-f1"), so each call in a test needs a source of its own.
    e.id = "e-" + source;
    e.source_id = std::move(source);
    e.occurred_at = at;
    e.received_at = at;
    e.origin = origin;
    e.kind = std::move(kind);
    ASSERT_TRUE(store::insert_event(engine_->store(), e));
  }
  // Widget ids follow the list order: {Events, Chat} gives "w0" and "w1". The token is filled in
  // so that its absence from the snapshot proves something.
  static core::Overlay with(std::initializer_list<core::WidgetKind> kinds) {
    core::Overlay o;
    o.id = "o1";
    o.name = "Main";
    o.token = std::string(32, 'a');
    o.width = 1920;
    o.height = 1080;
    int n = 0;
    for (auto k : kinds) o.widgets.push_back(core::new_widget("w" + std::to_string(n++), k, 0, 0, 10, 10, json::Value::object()));
    return o;
  }
};

TEST_F(OverlaySnapshot, EventListsGetLiveSupportAndChatBoxesRecentShownLines) {
  const std::int64_t now = engine_->clock().now_unix_ms();
  log(core::EventKind::Follow{person("Ana")}, "f1", now - 5000);
  log(core::EventKind::Follow{person("Replayed")}, "f2", now - 4000, core::EventOrigin::Replay);
  // The status keeps its default here, and the event list must leave this tip out; the captured
  // copy below is the one that shows.
  core::EventKind::Tip pending;
  pending.actor = person("Pending");
  pending.money = core::Money{500, "USD"};
  log(pending, "t1", now - 3000);
  core::EventKind::Tip captured = pending;
  captured.actor = person("Bea");
  captured.status = core::TipStatus::Captured;
  log(captured, "t2", now - 2000);
  core::EventKind::Subscription gifted;
  gifted.actor = person("Gifted");
  gifted.gifted_by = person("Gifter");
  log(gifted, "s1", now - 1000);
  // 86'400'000 ms is exactly one day, too old for the chat box, while the line from one second ago
  // is kept.
  log(core::EventKind::ChatMessage{person("Old"), core::Content{"yesterday", {}}}, "c1", now - 86'400'000);
  log(core::EventKind::ChatMessage{person("New"), core::Content{"hello", {}}}, "c2", now - 1000);
  engine_->settings().update([](SettingsState& s) { s.goals.push_back(core::Goal{"g1", "Tips", core::GoalKind::Tips, 1000, 250, "USD", 0, {}}); });

  const json::Value snap = *run(build_overlay_snapshot(engine_, with({core::WidgetKind::Events, core::WidgetKind::Chat})));
  const json::Value& state = snap["state"];
  // Of the five events that are not chat, the replayed follow, the uncaptured tip and the gifted
  // subscription drop out.
  ASSERT_EQ(state["events"].size(), 2u) << json::value_to_text(state["events"]);
  EXPECT_EQ(state["events"][0]["kind"]["actor"]["display_name"], "Ana") << "oldest first";
  EXPECT_EQ(state["events"][1]["kind"]["actor"]["display_name"], "Bea");
  ASSERT_EQ(state["chat"].size(), 1u);
  EXPECT_EQ(state["chat"][0]["kind"]["content"]["text"], "hello");
  EXPECT_EQ(state["goals"][0]["current"], 2.5);
  EXPECT_FALSE(snap["overlay"].contains("token"));
  EXPECT_EQ(snap["overlay"]["widgets"].size(), 2u);

  // Neither widget shows events or chat, so both lists stay empty although the store still holds
  // rows that the first snapshot showed.
  const json::Value bare = *run(build_overlay_snapshot(engine_, with({core::WidgetKind::Goal, core::WidgetKind::Label})));
  EXPECT_TRUE(bare["state"]["events"].empty());
  EXPECT_TRUE(bare["state"]["chat"].empty());
  for (const char* topic : {"credits", "chat_highlight", "channel_totals", "poll", "giveaway"}) {
    EXPECT_TRUE(bare["state"][topic].is_null()) << topic;
  }
  for (const char* topic : {"goals", "labels", "label_trains", "viewers"}) {
    EXPECT_TRUE(bare["state"].contains(topic)) << topic;
  }
}

TEST(OverlaySnapshotEvents, KeepsTheNewestTwentyFiveOldestFirst) {
  std::vector<core::Event> newest_first;
  // Numbers run from 40 down to 1. The newest 25 are 40 to 16, and turning them round puts 16 in
  // front and 40 at the back.
  for (int k = 40; k > 0; --k) {
    core::Event e;
    e.seq = static_cast<std::uint64_t>(k);
    e.kind = core::EventKind::Follow{person("v")};
    newest_first.push_back(e);
  }
  const auto kept = recent_listed_events(newest_first);
  ASSERT_EQ(kept.size(), kSnapshotEvents);
  EXPECT_EQ(kept.front().seq, 16u);
  EXPECT_EQ(kept.back().seq, 40u);
}

}  // namespace
}  // namespace corvalith::engine
