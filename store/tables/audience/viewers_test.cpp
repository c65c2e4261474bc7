/*
 * Exercises viewer identities, notes and loyalty points against the database held by the fixture,
 * mixing store calls with raw SQL that plants or counts rows the calls don't expose. ViewersTest
 * covers how an account is first stored and what it claims; LoyaltyTest builds on it with two
 * ready viewers, giver "g" and receiver "r", and follows points through awards, transfers, watch
 * payments and giveaway holds. Most checks read a result in two layers: the outer one says whether
 * the store call worked, the inner one what it decided. Refusals are therefore tested apart from
 * errors.
 */
#include "store/tables/audience/viewers.hpp"

#include "store/tables/audience/loyalty.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;

// The strings are taken by value and moved on, so a test can pass literals or std::nullopt for a
// missing id or login.
core::Actor actor(Platform p, std::optional<std::string> id, std::optional<std::string> login, std::string name) {
  core::Actor a;
  a.platform = p;
  a.id = std::move(id);
  a.login = std::move(login);
  a.display_name = std::move(name);
  return a;
}

class ViewersTest : public testing::StoreTest {
 protected:
  // An empty answer becomes -1, which no check here expects, so a missing balance can't pass for a
  // balance of 0.
  std::int64_t points_of(Platform p, std::string_view id) { return get_identity_points(db(), p, id)->value_or(-1); }
};

TEST_F(ViewersTest, AnActorWithoutIdIsNeverStored) {
  // A missing id is no error: the call succeeds and holds an empty optional, which is why the
  // result is dereferenced before comparing.
  EXPECT_EQ(*upsert_identity(db(), actor(Platform::Twitch, std::nullopt, "a", "A"), false), std::nullopt);
  EXPECT_EQ(*record_chat_message(db(), actor(Platform::Twitch, std::nullopt, "a", "A")), std::nullopt);
  EXPECT_EQ(number("SELECT COUNT(*) FROM viewers"), 0);
}

TEST_F(ViewersTest, ChatActivityCountsEveryAccountOfThePerson) {
  const auto a = actor(Platform::Twitch, "u1", std::nullopt, "Alice");
  auto id = upsert_identity(db(), a, false);  // a follow: seen, not chatting
  ASSERT_TRUE(id && *id);
  // With no login given, the display name is stored as the login. last_message_at stays NULL
  // because only a chat message sets it.
  EXPECT_EQ(number("SELECT COUNT(*) FROM viewer_identities WHERE login = 'Alice' AND last_message_at IS NULL"), 1);
  auto first = record_chat_message(db(), a);
  ASSERT_TRUE(first && *first);
  // The first chat message reports the viewer id that the follow created, no earlier message, and
  // true for the first message, although the account was already known.
  EXPECT_EQ(**first, (ViewerChatActivity{**id, std::nullopt, true}));
  auto second = record_chat_message(db(), a);
  EXPECT_FALSE((*second)->first_message);
  EXPECT_TRUE((*second)->previous_message_at.has_value());
  // Two recorded messages give 2; the follow added none.
  EXPECT_EQ(number("SELECT messages FROM viewer_identities"), 2);
}

TEST_F(ViewersTest, PendingPointsAreClaimedAtFirstSightOnly) {
  // Five rows, of which two fit account u1: 'alice' by login and 'other' by user id. The YouTube
  // row shares the login to show that the platform matters.
  run("INSERT INTO pending_points(platform, login, user_id, points, source, updated_at) VALUES"
      " ('twitch', 'alice', NULL, 500, 's', 0), ('twitch', 'other', 'u1', 300, 's', 0),"
      " ('youtube', 'alice', NULL, 700, 's', 0), ('twitch', 'bob', NULL, 2000000000000, 's', 0),"
      " ('twitch', 'carol', NULL, 9, 's', 0)");
  // The login is cleaned before matching: "  @@Alice " loses its spaces and both @ signs and is
  // compared as "alice".
  ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "u1", "  @@Alice ", "Alice"), false));
  EXPECT_EQ(points_of(Platform::Twitch, "u1"), 500);  // the larger match, not the sum
  ASSERT_TRUE(upsert_identity(db(), actor(Platform::Youtube, "y1", "alice", "Alice"), false));
  EXPECT_EQ(points_of(Platform::Youtube, "y1"), 0);   // never by login on YouTube
  // 2,000,000,000,000 pending points end as kPointsCap, so a claim obeys the same cap as other
  // changes.
  ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "u2", "bob", "Bob"), false));
  EXPECT_EQ(points_of(Platform::Twitch, "u2"), kPointsCap);
  // "carol" is only a display name here. It may stand in for a login when the account is stored,
  // but it doesn't earn the pending points of that login.
  ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "u3", std::nullopt, "carol"), false));
  EXPECT_EQ(points_of(Platform::Twitch, "u3"), 0);    // no login: matched by id only
  // u1 used up both rows that matched it, including the smaller one, and bob used his: 5 - 3 = 2.
  // The YouTube row and carol's are still waiting.
  EXPECT_EQ(number("SELECT COUNT(*) FROM pending_points"), 2);
  run("INSERT INTO pending_points(platform, login, user_id, points, source, updated_at) VALUES ('twitch', 'x', 'u1', 50, 's', 0)");
  ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "u1", "alice", "Alice"), true));
  EXPECT_EQ(points_of(Platform::Twitch, "u1"), 500);  // known accounts claim nothing
}

TEST_F(ViewersTest, CardsNotesAndNames) {
  ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "u1", "sam", "Sam"), false));
  // The id exists on Twitch only, and an account is found by platform and id together.
  EXPECT_EQ(to_text(get_viewer_card(db(), Platform::Kick, "u1").error()), "viewer not found");
  std::string note;
  // Each "é" takes two bytes in UTF-8, so this note is 2,000 characters but 4,000 bytes. It is
  // accepted, which shows that the limit counts characters.
  for (int i = 0; i < 2000; ++i) note += "é";
  ASSERT_TRUE(set_viewer_note(db(), Platform::Twitch, "u1", note));
  EXPECT_EQ(get_viewer_card(db(), Platform::Twitch, "u1")->note, note);
  EXPECT_EQ(to_text(set_viewer_note(db(), Platform::Twitch, "u1", note + "x").error()),
            "notes can be up to 2,000 characters");
  EXPECT_EQ(get_viewer_card(db(), Platform::Twitch, "u1")->identities.size(), 1u);
  // The search ignores spaces, the @ sign and letter case, and answers with the stored id and
  // display name.
  EXPECT_EQ(*find_viewer_by_name(db(), Platform::Twitch, " @SAM"), (ViewerMatch{"u1", "Sam"}));
  // Nothing is left of "@" once it is cleaned, and that reads as no match, not as an error.
  EXPECT_EQ(*find_viewer_by_name(db(), Platform::Twitch, "@"), std::nullopt);
  EXPECT_TRUE(*increment_timeouts(db(), Platform::Twitch, "u1"));
  // False means no such account was found; the count below confirms that none was created for it.
  EXPECT_FALSE(*increment_timeouts(db(), Platform::Twitch, "nobody"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM viewer_identities"), 1);
}

// Checks the points arithmetic on its own, without a database.
TEST(PointsChangeRule, FloorsCapsAndOverflow) {
  using O = PointsChange::Outcome;
  struct Case {
    std::int64_t current, delta;
    // With floor set, a debit larger than the balance stops at zero instead of being refused.
    bool floor;
    // The number in a wanted result is the balance afterwards, so a refused change repeats the
    // current one.
    PointsChange want;
  };
  // The edges: 30 - 50 is refused or floored to 0; one below the cap takes 1 but not 2. In the
  // last row 5 + INT64_MAX doesn't fit in 64 bits, so the rule must detect the cap without relying
  // on that sum.
  const Case cases[] = {
      {30, -50, false, {O::NotEnough, 30}},
      {30, -50, true, {O::Applied, 0}},
      {kPointsCap - 1, 2, false, {O::OverCap, kPointsCap - 1}},
      {kPointsCap - 1, 1, false, {O::Applied, kPointsCap}},
      {5, INT64_MAX, true, {O::OverCap, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(points_change(c.current, c.delta, c.floor), c.want) << c.current << " " << c.delta;
}

class LoyaltyTest : public ViewersTest {
 protected:
  // The base set-up runs before db() is used. The giver is stored before the receiver, and the tie
  // on the leaderboard relies on the giver having the smaller viewer id.
  void SetUp() override {
    ViewersTest::SetUp();
    ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "g", "giver", "Giver"), false));
    ASSERT_TRUE(upsert_identity(db(), actor(Platform::Twitch, "r", "receiver", "Receiver"), false));
  }
};

TEST_F(LoyaltyTest, AdjustmentsAndBonusesPayOnce) {
  EXPECT_EQ(to_text(adjust_points(db(), Platform::Kick, "g", 5, false).error()), "viewer not found");
  EXPECT_EQ(*award_support_bonus(db(), Platform::Twitch, "evt1", Platform::Twitch, "g", 100), 100);
  // The event id makes a bonus payable once: repeating evt1 pays nothing and gives an empty
  // optional.
  EXPECT_EQ(*award_support_bonus(db(), Platform::Twitch, "evt1", Platform::Twitch, "g", 100), std::nullopt);
  EXPECT_EQ(*award_support_bonus(db(), Platform::Twitch, "evt2", Platform::Twitch, "nobody", 100), std::nullopt);
  EXPECT_EQ(*award_support_bonus(db(), Platform::Twitch, "evt3", Platform::Twitch, "g", 0), std::nullopt);
  // Only evt1 left a record. The unknown viewer and the zero bonus wrote none, so their event ids
  // aren't used up.
  EXPECT_EQ(number("SELECT COUNT(*) FROM loyalty_awards"), 1);
  EXPECT_EQ(adjust_points(db(), Platform::Twitch, "g", -150, false)->outcome, PointsChange::Outcome::NotEnough);
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 100);
}

TEST_F(LoyaltyTest, ATransferMovesWholeOrNotAtAll) {
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "g", 100, false));
  // Leaves the receiver room for exactly 10 more points, so the 50 below is too much and the later
  // 10 just fits.
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "r", kPointsCap - 10, false));
  auto refused = transfer_points(db(), Platform::Twitch, "g", Platform::Twitch, "r", 50);
  ASSERT_TRUE(refused);
  // A refused transfer is a successful call with done false; an unknown receiver, further down, is
  // an error.
  EXPECT_FALSE(refused->done);
  EXPECT_EQ(refused->receiver->outcome, PointsChange::Outcome::OverCap);
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 100);  // the giver lost nothing
  auto missing = transfer_points(db(), Platform::Twitch, "g", Platform::Twitch, "nobody", 10);
  EXPECT_EQ(to_text(missing.error()), "viewer not found");
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 100);
  auto ok = transfer_points(db(), Platform::Twitch, "g", Platform::Twitch, "r", 10);
  ASSERT_TRUE(ok && ok->done);
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 90);
  EXPECT_EQ(points_of(Platform::Twitch, "r"), kPointsCap);
  // The giver holds 90 and is asked for 91, so the giver's side reports NotEnough with the balance
  // unchanged.
  auto short_of = transfer_points(db(), Platform::Twitch, "g", Platform::Twitch, "r", 91);
  EXPECT_EQ(short_of->giver, (PointsChange{PointsChange::Outcome::NotEnough, 90}));
}

TEST_F(LoyaltyTest, WatchPaymentsPayEachPersonOnceAndTheBoardShowsTheLatestAccount) {
  // Gives the giver's viewer a second account on Kick, with a last_seen far ahead so that it
  // counts as the latest one.
  run("INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, last_seen)"
      " SELECT 'kick', 'g2', viewer_id, 'giver2', 'Giver2', 0, 9999999999999 FROM viewer_identities WHERE user_id = 'g'");
  const AccountRef list[] = {{Platform::Twitch, "g"}, {Platform::Kick, "g2"}, {Platform::Twitch, "none"}};
  // Three accounts but one payment: g and g2 belong to the same viewer, and "none" is unknown and
  // skipped.
  EXPECT_EQ(*add_points_to_viewers(db(), list, 10), 1u);
  EXPECT_EQ(*add_points_to_viewers(db(), list, 0), 0u);
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "r", 10, false));
  auto board = list_leaderboard(db(), 0);
  ASSERT_EQ(board->size(), 1u);  // limit 0 reads as 1; equal points: smaller id first
  EXPECT_EQ((*board)[0].login, "giver2");
  // Three accounts are stored but two rows come back, since the board lists viewers, not accounts.
  EXPECT_EQ(list_leaderboard(db(), 10000)->size(), 2u);
}

TEST_F(LoyaltyTest, TheBoardHoldsAtMost500) {
  // Makes 601 viewers with ids 1000 to 1600. Each later gets as many points as its id, so the
  // board's order can be predicted.
  run("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1600) "
      "INSERT INTO viewers(id) SELECT i FROM n");
  run("INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, last_seen) "
      "SELECT 'twitch', 'b' || id, id, 'b' || id, 'B', 0, 0 FROM viewers WHERE id >= 1000");
  run("INSERT INTO loyalty_balances(viewer_id, points, updated_at) SELECT id, id, 0 FROM viewers WHERE id >= 1000");
  auto board = list_leaderboard(db(), 10000);
  ASSERT_TRUE(board) << to_text(board.error());
  ASSERT_EQ(board->size(), 500u);
  EXPECT_EQ(board->front().viewer_id, 1600);
  // The best 500 run from 1600 down to 1101; asking for 10,000 doesn't widen the board.
  EXPECT_EQ(board->back().viewer_id, 1101);
}

TEST_F(LoyaltyTest, GiveawayEscrowHoldsAndRefunds) {
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "g", 250, false));
  EXPECT_EQ(*spend_giveaway_points(db(), "ga", Platform::Twitch, "g", 100), (PointsChange{PointsChange::Outcome::Applied, 150}));
  // One hold per viewer and giveaway: a second entry fails as an error whatever its amount, while
  // too few points is an outcome.
  EXPECT_EQ(to_text(spend_giveaway_points(db(), "ga", Platform::Twitch, "g", 1).error()), "already entered");
  EXPECT_EQ(spend_giveaway_points(db(), "gb", Platform::Twitch, "g", 151)->outcome, PointsChange::Outcome::NotEnough);
  EXPECT_FALSE(spend_giveaway_points(db(), "gb", Platform::Twitch, "g", 0));  // the CHECK refuses a zero hold
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 150);
  // The refused tries for "gb" left no hold behind, so this entry is accepted and takes the
  // balance from 150 to 100.
  ASSERT_TRUE(spend_giveaway_points(db(), "gb", Platform::Twitch, "g", 50));
  // Only the hold for "ga" is returned, 100 + 100 = 200; the 50 held for "gb" stays.
  EXPECT_EQ(*refund_giveaway_points(db(), "ga"), 1u);
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 200);
  // Settling ends the hold without paying it back, so the refund of all giveaways that follows
  // finds nothing.
  ASSERT_TRUE(settle_giveaway_points(db(), "gb"));
  EXPECT_EQ(*refund_giveaway_points(db(), std::nullopt), 0u);
  EXPECT_EQ(points_of(Platform::Twitch, "g"), 200);
}

TEST_F(LoyaltyTest, ARefundBeyondTheCapStaysHeld) {
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "g", 100, false));
  ASSERT_TRUE(spend_giveaway_points(db(), "ga", Platform::Twitch, "g", 100));
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "g", kPointsCap - 50, false));
  // The refund would make kPointsCap - 50 + 100, which is 50 over the cap. It is skipped whole,
  // not paid in part.
  EXPECT_EQ(*refund_giveaway_points(db(), std::nullopt), 0u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM giveaway_spend"), 1);  // not lost
  // Once 100 points are gone there is room again, and the same refund succeeds on the next call.
  ASSERT_TRUE(adjust_points(db(), Platform::Twitch, "g", -100, false));
  EXPECT_EQ(*refund_giveaway_points(db(), std::nullopt), 1u);
  EXPECT_EQ(points_of(Platform::Twitch, "g"), kPointsCap - 50);
  EXPECT_EQ(number("SELECT COUNT(*) FROM giveaway_spend"), 0);
}

}  // namespace
}  // namespace corvalith::store
