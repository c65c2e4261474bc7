/*
 * Exercises the send budget, the command gate, the ban list lookup and the keyword check with
 * fixed times passed in, so no clock is involved. The budget and command tests build up state step
 * by step, and later expectations depend on the sends, cooldowns and roles set before them. Many
 * checks come in pairs on either side of a limit, one millisecond or one attempt apart.
 */
#include "core/bot/replies/chat_gates.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

constexpr std::int64_t S = 1000;

TEST(ChatGates, SendBudget) {
  ChatSendBudget b;
  // Sends at 0 to 5 seconds fill the six Twitch slots, and at 10 seconds all six are still inside
  // the window.
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(budget_take(b, Platform::Twitch, k * S)) << k;
  EXPECT_FALSE(budget_take(b, Platform::Twitch, 10 * S));
  // The send at 0 is 29 whole seconds old here and 30 a millisecond later, which frees exactly one
  // slot.
  EXPECT_EQ(budget_remaining(b, Platform::Twitch, 29'999), 0u);
  EXPECT_EQ(budget_remaining(b, Platform::Twitch, 30 * S), 1u);
  EXPECT_TRUE(budget_take(b, Platform::Twitch, 30 * S));
  // Platforms have separate queues, and one with no sends has its full limit.
  EXPECT_EQ(budget_remaining(b, Platform::Kick, 0), 6u);

  EXPECT_TRUE(budget_take(b, Platform::Youtube, 0));
  EXPECT_TRUE(budget_take(b, Platform::Youtube, 1));
  // Both sends still count at 59 seconds. At 60 the first leaves, while the second, 59,999 ms old,
  // stays and takes one of the two slots.
  EXPECT_FALSE(budget_take(b, Platform::Youtube, 59 * S));
  EXPECT_TRUE(budget_take(b, Platform::Youtube, 60 * S));

  // A send dated after now stays inside the window.
  ChatSendBudget future;
  // Asked at 0, each send lies 100 seconds ahead; its age is raised to 0, so it fills a slot.
  for (int k = 0; k < 6; ++k) budget_take(future, Platform::Kick, 100 * S);
  EXPECT_EQ(budget_remaining(future, Platform::Kick, 0), 0u);

  ChatSendBudget p;
  budget_pause(p, Platform::Twitch, 10, 0);
  EXPECT_EQ(budget_remaining(p, Platform::Twitch, 9'999), 0u);
  EXPECT_FALSE(budget_take(p, Platform::Twitch, 9'999));
  EXPECT_TRUE(budget_take(p, Platform::Twitch, 10 * S));
  // The seconds are too many to turn into milliseconds, so the pause saturates instead of wrapping
  // into the past.
  budget_pause(p, Platform::Twitch, UINT64_MAX, INT64_MAX - 5);
  EXPECT_EQ(p.paused_until[Platform::Twitch], INT64_MAX);
}

Actor viewer(std::uint16_t roles, std::string id = "v1") {
  Actor a = actor_with_name(Platform::Twitch, "Viewer");
  a.id = std::move(id);
  a.roles = roles;
  return a;
}

TEST(ChatGates, CommandGate) {
  Command c;
  c.id = "c1";
  c.enabled = true;
  c.cooldown_s = 30;
  c.user_cooldown_s = 60;
  CommandCooldowns cd;
  EXPECT_TRUE(command_allowed(cd, c, viewer(0), 0));
  cd.per_command["c1"] = 0;
  EXPECT_FALSE(command_allowed(cd, c, viewer(0), 29'999));
  EXPECT_TRUE(command_allowed(cd, c, viewer(0), 30'000));
  cd.per_person[{"c1", "v1"}] = 0;
  // The command's own 30 seconds are over, but this viewer's 60 are not; the next line shows that
  // another viewer is free to use it.
  EXPECT_FALSE(command_allowed(cd, c, viewer(0), 30'000));
  EXPECT_TRUE(command_allowed(cd, c, viewer(0, "v2"), 30'000));
  EXPECT_TRUE(command_allowed(cd, c, viewer(0), 60'000));
  Actor no_id = viewer(0);
  no_id.id.reset();
  // Ten seconds old when asked at 60,000, so the 60 second personal cooldown still runs, while the
  // shared one ended long before.
  cd.per_person[{"c1", "Viewer"}] = 50'000;
  EXPECT_FALSE(command_allowed(cd, c, no_id, 60'000)) << "keyed by display name without an id";

  c.roles = RoleLevel::Mods;
  EXPECT_TRUE(command_allowed(cd, c, viewer(role::MODERATOR), 1)) << "moderators skip the cooldowns";
  EXPECT_FALSE(command_allowed(cd, c, viewer(role::VIP), 100'000));
  c.roles = RoleLevel::Vips;
  // A VIP meets the level but, unlike a moderator, waits for the cooldown that began at 0.
  EXPECT_FALSE(command_allowed(cd, c, viewer(role::VIP), 1));
  EXPECT_TRUE(command_allowed(cd, c, viewer(role::VIP), 100'000));
  c.roles = RoleLevel::Subs;
  EXPECT_TRUE(command_allowed(cd, c, viewer(role::MEMBER), 100'000));
  EXPECT_FALSE(command_allowed(cd, c, viewer(0), 100'000));
  EXPECT_TRUE(command_allowed(cd, c, viewer(role::BROADCASTER), 1));
  c.enabled = false;
  EXPECT_FALSE(command_allowed(cd, c, viewer(role::BROADCASTER), 100'000));
}

BanEntry ban(Platform p, std::optional<std::string> user_id, std::string login,
             std::vector<std::pair<Platform, std::string>> linked) {
  BanEntry e;
  e.platform = p;
  e.user_id = std::move(user_id);
  e.login = std::move(login);
  e.linked = std::move(linked);
  return e;
}

TEST(ChatGates, BanList) {
  // The first entry has no user id, so it can be found by name alone, from another platform. The
  // second has both an id and a linked account.
  const std::vector<BanEntry> bans = {
      ban(Platform::Twitch, std::nullopt, "sp4mmer", {}),
      ban(Platform::Kick, "k9", "other", {{Platform::Youtube, "yt7"}}),
  };
  Actor twitch = actor_with_name(Platform::Twitch, "spammer");
  twitch.id = "t1";
  EXPECT_EQ(find_ban_entry(bans, true, twitch), nullptr) << "own platform: by id only";

  Actor yt = actor_with_name(Platform::Youtube, "SPАMMER");  // a Cyrillic А
  // The login is compared in place of the display name when both are set.
  yt.login = "Ѕpаmmеr";
  yt.id = "y1";
  EXPECT_EQ(find_ban_entry(bans, true, yt), &bans[0]);
  EXPECT_EQ(find_ban_entry(bans, false, yt), nullptr);
  // The linked account matches although name matching is off.
  yt.id = "yt7";
  EXPECT_EQ(find_ban_entry(bans, false, yt), &bans[1]);

  Actor kick = actor_with_name(Platform::Kick, "x");
  kick.id = "k9";
  EXPECT_EQ(find_ban_entry(bans, false, kick), &bans[1]);
  EXPECT_EQ(fold_lookalikes("\u200b"), "");
  EXPECT_EQ(fold_lookalikes("ＳＰ４ＭＭＥＲ"), "spammer");
}

TEST(ChatGates, Keyword) {
  EXPECT_TRUE(is_keyword_message("!join", "!JOIN now"));
  EXPECT_TRUE(is_keyword_message("!join", "  !join"));
  EXPECT_FALSE(is_keyword_message("!join", "!joined"));
  EXPECT_FALSE(is_keyword_message("!join", "join"));
  // Only ASCII case is ignored, so Ü and ü differ; the next text has the same ü and matches.
  EXPECT_FALSE(is_keyword_message("!über", "!ÜBER"));
  EXPECT_TRUE(is_keyword_message("!über", "!üBER"));
}

}  // namespace
}  // namespace corvalith::core
