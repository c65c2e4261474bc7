/*
 * Checks the giveaway rules from settings to views, with no engine involved. The tests follow the
 * order the code needs: raw settings go through normalize_giveaway_start, the accepted request
 * builds a Giveaway, chatters enter it, and the views are read from its entries. Each test owns
 * its giveaways and passes the time in as a number, so no test depends on another. Fields such as
 * open, ended and cost are set directly to reach states that would otherwise need more steps.
 */
#include "core/audience/giveaway.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Folds both outcomes into one string, "prize|keyword" or the problem's text, so one comparison
// also catches a refusal where success was expected.
std::string start(std::string_view prize, std::string_view keyword, std::uint64_t cost = 0) {
  auto r = normalize_giveaway_start(prize, keyword, cost, false);
  return r ? r->prize + "|" + r->keyword : std::string(to_text(r.error()));
}

TEST(Giveaway, StartSettings) {
  EXPECT_EQ(start("  A   new   mic  ", "!JOIN"), "A new mic|!join");
  EXPECT_EQ(start("", "!join"), "prize: say what they can win, in 1 to 100 characters.");
  EXPECT_EQ(start(std::string(101, 'p'), "!join"), "prize: say what they can win, in 1 to 100 characters.");
  EXPECT_EQ(start("x", "!"), "keyword: one word starting with !, like !join.");
  EXPECT_EQ(start("x", "!join now"), "keyword: one word starting with !, like !join.");
  EXPECT_EQ(start("x", "join"), "keyword: one word starting with !, like !join.");
  // The keyword is trimmed and lowered beyond ASCII too; digits, _ and - may follow the "!".
  EXPECT_EQ(start("x", " !Über_1-a "), "x|!über_1-a");
  // The length limit leaves out the "!": 32 letters after it pass, 33 do not.
  EXPECT_EQ(start("x", "!" + std::string(32, 'a')), "x|!" + std::string(32, 'a'));
  EXPECT_EQ(start("x", "!" + std::string(33, 'a')), "keyword: one word starting with !, like !join.");
  EXPECT_EQ(start("x", "!a", 1'000'000'000), "x|!a");
  EXPECT_EQ(start("x", "!a", 1'000'000'001), "cost: must be a whole number from 0 to 1,000,000,000 points.");
}

TEST(Giveaway, Announcement) {
  // Dereferencing without a check relies on these settings being valid.
  auto g = new_giveaway("g", *normalize_giveaway_start("a game key", "!join", 1500, true), 0);
  EXPECT_EQ(giveaway_announcement(g), "Giveaway: a game key! Type !join to enter. It costs 1,500 points. Subscribers get 2 entries.");
  g.cost = 0;
  g.subscriber_bonus = false;
  EXPECT_EQ(giveaway_announcement(g), "Giveaway: a game key! Type !join to enter.");
  g.cost = 1000000;
  EXPECT_EQ(giveaway_announcement(g), "Giveaway: a game key! Type !join to enter. It costs 1,000,000 points.");
}

// The id is derived from the name, so two calls with one name give the same person.
Actor chatter(std::string name, std::uint16_t roles = 0) {
  Actor a = actor_with_name(Platform::Twitch, name);
  a.id = "id-" + name;
  a.roles = roles;
  return a;
}

TEST(Giveaway, WhoMayEnter) {
  Giveaway g = new_giveaway("g", *normalize_giveaway_start("p", "!join", 0, true), 0);
  EXPECT_EQ(giveaway_entry_check(g, "k", chatter("host", role::BROADCASTER)), EntryRefusal::NotEligible);
  EXPECT_EQ(giveaway_entry_check(g, "k", chatter("b", role::BOT)), EntryRefusal::NotEligible);
  EXPECT_EQ(giveaway_entry_check(g, "k", anonymous_actor(Platform::Twitch)), EntryRefusal::NotEligible);
  // This chatter has an id and no roles, so the name alone causes the refusal.
  EXPECT_EQ(giveaway_entry_check(g, "k", chatter("Nightbot")), EntryRefusal::NotEligible);
  Actor no_id = chatter("x");
  no_id.id.reset();
  EXPECT_EQ(giveaway_entry_check(g, "k", no_id), EntryRefusal::NotEligible);

  struct Case {
    std::uint16_t roles;
    std::uint8_t tickets;
  };
  const Case cases[] = {{role::SUBSCRIBER, 2}, {role::MEMBER, 2}, {role::FOUNDER, 2}, {role::VIP, 1}, {role::MODERATOR, 1}, {0, 1}};
  int n = 0;
  for (const auto& c : cases) {
    // Each case needs a key of its own, c0 to c5, because a used key would be refused.
    const std::string name = "c" + std::to_string(n++);
    auto e = enter_giveaway(g, name, chatter(name, c.roles), 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->tickets, c.tickets) << c.roles;
  }
  // The key decides what a repeat is, not the actor: "c0" is taken, so even a chatter with another
  // name is refused.
  EXPECT_EQ(enter_giveaway(g, "c0", chatter("other"), 0).error(), EntryRefusal::AlreadyEntered);
  g.subscriber_bonus = false;
  EXPECT_EQ(enter_giveaway(g, "s", chatter("s", role::SUBSCRIBER), 0)->tickets, 1);

  g.open = false;
  // This chatter is also the broadcaster and the key is already used; getting NotOpen shows that
  // the open check comes first.
  EXPECT_EQ(giveaway_entry_check(g, "c0", chatter("host", role::BROADCASTER)), EntryRefusal::NotOpen);
  g.open = true;
  g.ended = true;
  EXPECT_EQ(giveaway_entry_check(g, "new", chatter("new")), EntryRefusal::NotOpen);

  Giveaway full = new_giveaway("g", *normalize_giveaway_start("p", "!join", 0, false), 0);
  // Blank entries reach the limit without 100,000 real ones. The entrants set stays empty, so the
  // refusal has to come from the size of entries.
  full.entries.resize(kMaxGiveawayEntries);
  EXPECT_EQ(giveaway_entry_check(full, "new", chatter("new")), EntryRefusal::Full);
}

TEST(Giveaway, Views) {
  Giveaway g = new_giveaway("g", *normalize_giveaway_start("p", "!join", 5, true), 7);
  // Going through a JSON value gives the keys in alphabetical order, while to_text below keeps the
  // order of the fields.
  EXPECT_EQ(json::value_to_text(json::to_value(giveaway_to_view(g))),
            R"({"cost":5,"ended":false,"entrants":[],"entries":0,"id":"g","keyword":"!join","open":true,"prize":"p","started_at":7,"subscriber_bonus":true,"tickets":0,"winners":[]})");
  EXPECT_EQ(json::to_text(giveaway_summary(g)), R"({"id":"g","prize":"p","keyword":"!join","open":true,"entries":0,"winner":null})");
  for (int k = 0; k < 750; ++k) {
    const std::string name = "u" + std::to_string(k);
    // Odd numbers subscribe, so 375 of the 750 hold a second ticket, 1,125 in all.
    ASSERT_TRUE(enter_giveaway(g, name, chatter(name, k % 2 ? role::SUBSCRIBER : 0), 5));
  }
  const GiveawayView v = giveaway_to_view(g);
  EXPECT_EQ(v.entries, 750u);
  EXPECT_EQ(v.tickets, 750u + 375u);
  ASSERT_EQ(v.entrants.size(), 500u);
  EXPECT_EQ(v.entrants.front().display_name, "u749");
  // The newest 500 of u0 to u749 run from u749 down to u250.
  EXPECT_EQ(v.entrants.back().display_name, "u250");
  g.winners = {g.entries[3], g.entries[9]};
  EXPECT_EQ(giveaway_summary(g).winner->display_name, "u9");
  EXPECT_EQ(json::value_to_text(json::to_value(*giveaway_summary(g).winner)),
            R"({"display_name":"u9","login":"u9","platform":"twitch","tickets":2,"user_id":"id-u9"})");
}

}  // namespace
}  // namespace corvalith::core
