/*
 * Covers the chat memory's helpers on plain values first, then the moderation calls on a test
 * engine with a real store and bus. The plain tests pass their own times, which lets them hit the
 * limits to the millisecond. The engine tests set a highlight or insert events, make the call and
 * then compare the frames published or the chat still visible. The stored-chat jobs are run
 * directly to their end there, since the spawned ones give a test nothing to wait for.
 */
#include "engine/chat/recent_chat.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/chat/chat_highlight.hpp"
#include "engine/chat/chat_memory.hpp"
#include "base/time.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {
namespace {

using core::Platform;

TEST(DeletedMessages, KeepTheNewest2000DistinctIds) {
  DeletedMessages memory;
  EXPECT_TRUE(remember_deleted_message(memory, Platform::Twitch, "m0"));
  // Remembering an id again answers false and adds no second entry to the order.
  EXPECT_FALSE(remember_deleted_message(memory, Platform::Twitch, "m0"));
  EXPECT_EQ(memory.order.size(), 1u);
  EXPECT_FALSE(deleted_message_known(memory, Platform::Youtube, "m0"));  // ids are per platform
  // With m0 that makes 2,001 distinct ids, one too many, so the oldest, m0, has to go and m1
  // becomes the oldest kept.
  for (int i = 1; i <= 2000; ++i) remember_deleted_message(memory, Platform::Twitch, "m" + std::to_string(i));
  EXPECT_FALSE(deleted_message_known(memory, Platform::Twitch, "m0"));
  EXPECT_TRUE(deleted_message_known(memory, Platform::Twitch, "m1"));
  EXPECT_TRUE(deleted_message_known(memory, Platform::Twitch, "m2000"));
  // The set and the order must shrink together; an id left in only one of them would show as a
  // different size.
  EXPECT_EQ(memory.ids.size(), 2000u);
  EXPECT_EQ(memory.order.size(), 2000u);
}

TEST(RecentChatLines, AnEchoComesWithinTwoMinutes) {
  std::deque<RecentChatLine> lines;
  // The double space and the tab are deliberate: the cases below write single spaces and must
  // still match.
  remember_chat_line(lines, Platform::Twitch, "Thanks  for the\tfollow!", 1'000'000);
  struct Case {
    Platform platform;
    std::string_view text;
    std::int64_t now;
    bool echo;
  };
  // The line is stamped 1,000,000. At 1,119,999 it is 119,999 ms old and matches; at 1,120,000 it
  // is exactly two minutes old and no longer does. Outer spaces are ignored, but letter case and
  // platform must agree.
  const Case kCases[] = {
      {Platform::Twitch, " Thanks for the follow! ", 1'119'999, true},
      {Platform::Twitch, "Thanks for the follow!", 1'120'000, false},
      {Platform::Twitch, "Thanks for the follow!", 990'000, true},  // stamped after now
      {Platform::Youtube, "Thanks for the follow!", 1'000'001, false},
      {Platform::Twitch, "thanks for the follow!", 1'000'001, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(matches_recent_chat_line(lines, c.platform, c.text, c.now), c.echo) << c.text << " " << c.now;
  }
  // These 64 lines fill the memory and push the first one out. It is looked up only 1 ms after its
  // stamp, so its absence comes from the count and not from its age.
  for (int i = 0; i < 64; ++i) remember_chat_line(lines, Platform::Twitch, "line " + std::to_string(i), 1'000'000);
  EXPECT_EQ(lines.size(), 64u);
  EXPECT_FALSE(matches_recent_chat_line(lines, Platform::Twitch, "Thanks for the follow!", 1'000'001));
}

TEST(TtsRecent, ReadsOlderThan120000MsArePrunedFromTheFront) {
  TtsState state;
  state.recent = {{"a", Platform::Twitch, std::nullopt, 0},
                  {"b", Platform::Twitch, std::nullopt, 1},
                  {"c", Platform::Twitch, std::nullopt, 200'000},
                  {"d", Platform::Twitch, std::nullopt, 2}};  // out of order: stays behind a younger one
  // At 120,001 item a is 120,001 ms old and goes, while b is exactly 120,000 ms old and stays,
  // which leaves b, c and d.
  prune_recent_messages(state, 120'001);
  ASSERT_EQ(state.recent.size(), 3u);
  EXPECT_EQ(state.recent.front().item_id, "b");
  EXPECT_EQ(state.recent.front().at_ms, 1);  // exactly 120,000 ms old
  // With the largest possible time every item is far too old, and as no stamp is negative the age
  // can't overflow.
  prune_recent_messages(state, std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(state.recent.empty());
}

class RecentChat : public testing::EngineTest {
 protected:
  // The platform is fixed to Twitch, so the tests make a platform mismatch through the call, not
  // through the highlight.
  core::PinnedMessage highlight(std::string event_id, std::optional<std::string> source_id, std::string user) {
    core::PinnedMessage p;
    p.id = "hl-1";
    p.event_id = std::move(event_id);
    p.source_id = std::move(source_id);
    p.platform = Platform::Twitch;
    p.actor.platform = Platform::Twitch;
    p.actor.id = std::move(user);
    p.actor.display_name = "Viewer";
    return p;
  }
  void set_highlight(core::PinnedMessage p) {
    engine_->chat_highlight().set(std::move(p));
  }
  bool highlighted() {
    return engine_->chat_highlight().current().has_value();
  }
  // Every frame published on the live bus since the last call: a marker frame
  // ends the read.
  std::vector<std::string> live_frames(LiveReceiver& rx) {
    // The marker goes in behind whatever is already waiting, so the loop can stop there instead of
    // waiting on an empty bus.
    engine_->bus().publish_live(std::make_shared<const std::string>("end"));
    std::vector<std::string> out;
    for (;;) {
      auto f = run(rx.recv());
      if (!f) {
        ADD_FAILURE() << "the live bus failed";
        return out;
      }
      if (**f == "end") return out;
      out.push_back(**f);
    }
  }

  // Both times are set to the same value, so the age of a row is the same whichever of them is
  // used.
  core::Event chat(std::string id, std::string source, std::string user, std::int64_t at) {
    core::Event e;
    e.id = std::move(id);
    e.platform = Platform::Twitch;
    e.source_id = std::move(source);
    core::kind::ChatMessage m;
    m.actor.platform = Platform::Twitch;
    m.actor.id = std::move(user);
    m.actor.display_name = "someone";
    e.kind = std::move(m);
    e.occurred_at = at;
    e.received_at = at;
    return e;
  }
  std::vector<std::string> visible_chat() {
    std::vector<std::string> ids;
    auto page = store::list_events_page(engine_->store(), std::nullopt, 100, {}, true);
    EXPECT_TRUE(page) << store::to_text(page.error());
    for (auto& [seq, e] : *page) ids.push_back(e.id);
    // Sorted by id, so the expectations don't depend on the order of the page.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(RecentChat, DeletingTheHighlightedMessageTakesItDownOnce) {
  set_highlight(highlight("ev-1", "msg-1", "u1"));
  auto live = engine_->bus().subscribe_live();
  auto overlay = engine_->bus().subscribe_overlay();

  // The first call has the right platform with another id, the second the right id on another
  // platform. Neither may touch the highlight.
  forget_chat_message(engine_, Platform::Twitch, "msg-2");
  forget_chat_message(engine_, Platform::Youtube, "msg-1");
  EXPECT_TRUE(highlighted());
  EXPECT_TRUE(live_frames(live).empty());

  forget_chat_message(engine_, Platform::Twitch, "msg-1");
  EXPECT_FALSE(highlighted());
  EXPECT_TRUE(is_message_deleted(*engine_, Platform::Twitch, "msg-1"));
  // A message is remembered as deleted even when it was never highlighted.
  EXPECT_TRUE(is_message_deleted(*engine_, Platform::Twitch, "msg-2"));
  EXPECT_FALSE(is_message_deleted(*engine_, Platform::Twitch, "msg-3"));
  EXPECT_EQ(live_frames(live), (std::vector<std::string>{R"({"data":{"highlight":null},"type":"chat_highlight","v":1})"}));
  auto state = run(overlay.recv());
  ASSERT_TRUE(state);
  // The number is 1 because the two misses above took none, and neither did the live frames.
  EXPECT_EQ(*(*state)->frame, R"({"data":{"chat_highlight":null},"seq":1,"type":"state","v":1})");
  EXPECT_EQ((*state)->target, OverlayTarget(overlay_target::WidgetKind{10}));

  forget_chat_message(engine_, Platform::Twitch, "msg-1");  // nothing left to take down
  // An empty id returns at once, before anything is remembered or published.
  forget_chat_message(engine_, Platform::Twitch, "");
  EXPECT_TRUE(live_frames(live).empty());
}

TEST_F(RecentChat, TheHighlightAlsoGoesByItsEventIdOrItsAuthor) {
  // Without a source id only the event id can match.
  set_highlight(highlight("ev-1", std::nullopt, "u1"));
  forget_chat_message(engine_, Platform::Twitch, "ev-1");
  EXPECT_FALSE(highlighted());

  set_highlight(highlight("ev-2", "msg-2", "u1"));
  // An empty user, another user and another platform are each a miss, so the highlight must
  // survive all three.
  forget_user_messages(*engine_, Platform::Twitch, "");
  forget_user_messages(*engine_, Platform::Twitch, "u2");
  forget_user_messages(*engine_, Platform::Kick, "u1");
  EXPECT_TRUE(highlighted());
  // Hiding a user's chat also clears the highlight before its task is spawned.
  hide_user_messages(engine_, Platform::Twitch, "u1");
  EXPECT_FALSE(highlighted());
}

TEST_F(RecentChat, HidingTouchesOnlyTheMessageOrTheUsersLastDay) {
  // The time is read once and used for both the rows and the cutoff, so b lies exactly 1 ms
  // outside the day.
  const std::int64_t now = base::now_unix_ms();
  for (const auto& e : {chat("a", "m-a", "u1", now - 1000), chat("b", "m-b", "u1", now - kHideUserChatMs - 1),
                        chat("c", "m-c", "u2", now - 1000), chat("d", "m-d", "u1", now - 5)}) {
    ASSERT_TRUE(store::insert_event(engine_->store(), e));
  }
  run(hide_stored_message(engine_, Platform::Twitch, "m-c"));
  EXPECT_EQ(visible_chat(), (std::vector<std::string>{"a", "b", "d"}));
  // From u1, a and d fall inside the day and vanish; b is too old to be touched and stays visible.
  run(hide_stored_user_chat(engine_, Platform::Twitch, "u1", now - kHideUserChatMs));
  EXPECT_EQ(visible_chat(), (std::vector<std::string>{"b"}));
}

TEST_F(RecentChat, AFailedHidingIsLoggedAndGoesNoFurther) {
  // Without the table both store jobs must fail. The coroutines still finish normally, and the log
  // is the only trace.
  sql("DROP TABLE events");
  base::testing::LogCapture log;
  run(hide_stored_message(engine_, Platform::Twitch, "m-1"));
  run(hide_stored_user_chat(engine_, Platform::Twitch, "u1", 0));
  EXPECT_TRUE(log.contains("couldn't mark a message hidden"));
  EXPECT_TRUE(log.contains("couldn't hide a user's messages"));
}

TEST_F(RecentChat, OwnEchoesAreTheBroadcasterBotsOurAccountAndOurRecentLines) {
  {
    // The at signs and capitals check that the stored login is normalised before it is compared.
    engine_->settings().update([](SettingsState& s) { s.platform_states["twitch"].login = "@@StreamerName"; });
  }
  // Stamped 5,000 and checked at 6,000, so the line is one second old in every case.
  remember_own_chat_line(*engine_, Platform::Twitch, "Welcome  in!", 5'000);
  auto actor = [](std::string name, std::optional<std::string> login, std::uint16_t roles) {
    core::Actor a;
    a.platform = Platform::Twitch;
    a.display_name = std::move(name);
    a.login = std::move(login);
    a.roles = roles;
    return a;
  };
  struct Case {
    core::Actor actor;
    std::string_view text;
    Platform platform;
    bool echo;
  };
  // A moderator's role alone makes no echo: that row is true because its text equals the
  // remembered line. The same text on YouTube is false, since lines are remembered per platform.
  const Case kCases[] = {
      {actor("Host", "host", core::role::BROADCASTER), "anything", Platform::Twitch, true},
      {actor("Helper", "helper", core::role::BOT), "anything", Platform::Twitch, true},
      {actor("Nightbot", "nightbot", 0), "anything", Platform::Twitch, true},
      {actor("", "streamelements", 0), "anything", Platform::Twitch, true},
      {actor("STREAMERNAME", "someone", 0), "anything", Platform::Twitch, true},
      {actor("Alias", "streamername", 0), "anything", Platform::Twitch, true},
      {actor("StreamerName", "streamername", 0), "anything", Platform::Youtube, false},  // no YouTube login
      {actor("Viewer", "viewer", core::role::MODERATOR), "Welcome in!", Platform::Twitch, true},
      {actor("Viewer", "viewer", 0), "Welcome in! ", Platform::Youtube, false},
      {actor("Viewer", "viewer", 0), "Welcome!", Platform::Twitch, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(is_own_chat_echo(*engine_, c.platform, c.actor, c.text, 6'000), c.echo)
        << c.actor.display_name << " " << c.text;
  }
}

TEST_F(RecentChat, TtsHistoryIsACopyOldestFirst) {
  {
    engine_->chat_memory().update_tts([](TtsState& tts) { tts.read_history = {"first", "second"}; });
  }
  auto copy = tts_history(*engine_);
  EXPECT_EQ(copy, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace corvalith::engine
