/*
 * Tests the plan that panic mode makes for each platform, the range checks on panic and chat
 * filter settings, and the matching rules of the ban list. The plan tests give a config, the modes
 * each platform supports and an on or off flag, then compare whole plan entries, so order inside
 * the lists counts. The two settings tests are tables that change one setting from a base config
 * and expect either no problem or the exact message. The ban list test runs one list through a
 * sequence of edits, so each expected size depends on the calls before it.
 */
#include "core/chat/panic.hpp"

#include <gtest/gtest.h>

#include "base/testing/problem_text.hpp"
#include "core/chat/filter.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

const std::vector<ChatMode> kAll = {ChatMode::FollowersOnly, ChatMode::SubscribersOnly, ChatMode::EmoteOnly,
                                    ChatMode::Slow};

// A default PanicConfig already asks for followers-only and slow mode, as the switch-off plan
// below shows. Both are cleared here so that a test gets only the modes it sets itself.
PanicConfig nothing() {
  PanicConfig c;
  c.followers_only = false;
  c.slow_mode_seconds = 0;
  return c;
}

TEST(Panic, Plans) {
  PanicConfig slow = nothing();
  slow.slow_mode_seconds = 30;
  // Youtube supports no modes here, so the wanted slow mode lands in its unsupported list instead
  // of being lost. The 30 from the config travels with the Twitch change.
  auto plan = plan_panic_modes(slow, {{Platform::Twitch, kAll}, {Platform::Youtube, {}}}, true);
  ASSERT_EQ(plan.platforms.size(), 2u);
  EXPECT_EQ(plan.platforms[0], (PlatformModePlan{Platform::Twitch, {{ChatMode::Slow, true, 30}}, {}}));
  EXPECT_EQ(plan.platforms[1], (PlatformModePlan{Platform::Youtube, {}, {ChatMode::Slow}}));

  PanicConfig three = nothing();
  three.followers_only = true;
  three.emote_only = true;
  three.subscribers_only = true;
  // Kick supports slow mode but the config does not ask for it, so it appears in neither list. The
  // two wanted modes that Kick lacks are reported, emote-only first.
  auto p = plan_panic_modes(three, {{Platform::Kick, {ChatMode::FollowersOnly, ChatMode::Slow}}}, true);
  EXPECT_EQ(p.platforms[0].changes, (std::vector<ChatModeChange>{{ChatMode::FollowersOnly, true, 10}}));
  EXPECT_EQ(p.platforms[0].unsupported, (std::vector<ChatMode>{ChatMode::EmoteOnly, ChatMode::SubscribersOnly}));
  EXPECT_TRUE(p.pause_alerts);

  // Switching off touches only the modes this config would have switched on, although Twitch
  // supports all four. The changes still carry their numbers, and the pause and hold flags are
  // false.
  auto off = plan_panic_modes(PanicConfig{}, {{Platform::Twitch, kAll}}, false);
  EXPECT_EQ(off.platforms[0].changes,
            (std::vector<ChatModeChange>{{ChatMode::FollowersOnly, false, 10}, {ChatMode::Slow, false, 10}}));
  EXPECT_FALSE(off.pause_alerts || off.pause_tts || off.hold_new_accounts);

  // With nothing to change the platform still gets its entry, only with both lists empty, so
  // callers can index the plan by platform.
  auto none = plan_panic_modes(nothing(), {{Platform::Twitch, kAll}}, true);
  EXPECT_TRUE(none.platforms[0].changes.empty() && none.platforms[0].unsupported.empty());
}

TEST(Panic, Checks) {
  // Starts each case from a fresh default config, so one changed field is the only cause of a
  // reported problem.
  auto with = [](auto change) {
    PanicConfig c;
    change(c);
    return c;
  };
  const std::string kHotkey = "hotkey: a shortcut like Ctrl+Shift+P, up to 40 characters.";
  // The limits are tested on both sides: 120 passes and 121 fails, and 129600 minutes is exactly
  // 90 days (90 * 24 * 60). "Ctrl+\nP" is far below 40 characters, so it is the line feed that
  // gets it refused. An empty hotkey is valid.
  const std::pair<PanicConfig, std::optional<std::string>> cases[] = {
      {with([](auto& c) { c.slow_mode_seconds = 120; }), std::nullopt},
      {with([](auto& c) { c.slow_mode_seconds = 121; }), "slow_mode_seconds: slow mode is 1 to 120 seconds (0 leaves it alone)."},
      {with([](auto& c) { c.followers_only_minutes = 129600; }), std::nullopt},
      {with([](auto& c) { c.followers_only_minutes = 129601; }), "followers_only_minutes: followers-only can be up to 90 days."},
      {with([](auto& c) { c.hotkey = std::string(41, 'k'); }), kHotkey},
      {with([](auto& c) { c.hotkey = "Ctrl+\nP"; }), kHotkey},
      {with([](auto& c) { c.hotkey = ""; }), std::nullopt},
  };
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_panic_config(config)), want) << config.hotkey;
}

TEST(ChatFilterSettings, Check) {
  // Sets the checked numbers to valid values first, so the cases do not lean on FilterConfig's
  // defaults. The first case changes nothing and proves that this base passes.
  auto with = [](auto change) {
    FilterConfig c;
    c.timeout_seconds = 600;
    c.caps.max_percent = 70;
    c.symbols.max_percent = 50;
    c.emotes.max = 10;
    change(c);
    return c;
  };
  // 1'209'600 seconds is exactly 14 days and passes. The list and length cases go one past their
  // limit, such as 2001 words or a 254-character domain.
  const std::pair<FilterConfig, std::optional<std::string>> cases[] = {
      {with([](auto&) {}), std::nullopt},
      {with([](auto& c) { c.timeout_seconds = 0; }), "timeout_seconds: must be between 1 second and 14 days."},
      {with([](auto& c) { c.timeout_seconds = 1'209'600; }), std::nullopt},
      {with([](auto& c) { c.words.list.assign(2001, "w"); }), "words.list: up to 2,000 words or phrases."},
      {with([](auto& c) { c.words.list = {"", std::string(101, 'w')}; }), "words.list: each word or phrase can be up to 100 characters."},
      {with([](auto& c) { c.links.allow_domains.assign(201, "a.com"); }), "links.allow_domains: up to 200 domains of up to 253 characters."},
      {with([](auto& c) { c.links.allow_domains = {std::string(254, 'd')}; }), "links.allow_domains: up to 200 domains of up to 253 characters."},
      {with([](auto& c) { c.caps.max_percent = 0; }), "caps.max_percent: must be between 1 and 100."},
      {with([](auto& c) { c.caps.min_length = 501; }), "caps.min_length: must be 500 or less."},
      {with([](auto& c) { c.symbols.max_percent = 101; }), "symbols.max_percent: must be between 1 and 100."},
      {with([](auto& c) { c.emotes.max = 0; }), "emotes.max: must be between 1 and 500."},
      {with([](auto& c) { c.emotes.max = 501; }), "emotes.max: must be between 1 and 500."},
  };
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_filter_config(config)), want);
}

BanEntry entry(Platform p, std::optional<std::string> id, std::string login, std::string reason = "") {
  BanEntry e;
  e.platform = p;
  e.user_id = std::move(id);
  e.login = std::move(login);
  e.reason = std::move(reason);
  return e;
}

// Two entries are the same user when platform and id agree, or when the login agrees regardless of
// case and an entry has no id. A duplicate leaves the first entry, with its reason, in place.
TEST(BanListEdits, AddAndRemove) {
  BanList l;
  ban_list_add(l, entry(Platform::Twitch, std::nullopt, "someuser", "first"));
  ban_list_add(l, entry(Platform::Twitch, std::nullopt, "SomeUser", "again"));
  EXPECT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].reason, "first");
  // The same login on another platform is another user, so the list grows to two.
  ban_list_add(l, entry(Platform::Kick, std::nullopt, "SomeUser", ""));
  EXPECT_EQ(l.entries.size(), 2u);
  ban_list_add(l, entry(Platform::Twitch, "42", "ann", ""));
  ban_list_add(l, entry(Platform::Twitch, "42", "other", ""));  // same id
  ban_list_add(l, entry(Platform::Twitch, "43", "SOMEUSER", ""));  // login of an id-less entry
  EXPECT_EQ(l.entries.size(), 3u);
  // Id "42" now exists on both Twitch and Youtube. Removal must take only the Twitch one, bringing
  // four entries back to three with Youtube last.
  ban_list_add(l, entry(Platform::Youtube, "42", "ann", ""));
  EXPECT_TRUE(ban_list_remove_user(l, Platform::Twitch, "42"));
  EXPECT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries.back().platform, Platform::Youtube);
  EXPECT_FALSE(ban_list_remove_user(l, Platform::Twitch, "99"));
}

}  // namespace
}  // namespace corvalith::core
