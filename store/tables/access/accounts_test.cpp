/*
 * Runs the account and total functions against a test database, using raw SQL where a row is
 * needed that the functions themselves wouldn't write. The tests cover when totals are cleared,
 * how accounts are ordered and their scopes stored, and which unusual rows are skipped, adjusted
 * or refused.
 */
#include "store/tables/access/accounts.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using AccountsTest = testing::StoreTest;
using core::Platform;

// Leaves the scopes empty and the avatar unset, which the count of "[]" and null rows below relies
// on.
ConnectedAccount account(std::string platform, std::string user) {
  return ConnectedAccount{std::move(platform), std::move(user), "login", "Name", {}, std::nullopt, 5};
}

core::ChannelTotal total(std::uint64_t v) {
  core::ChannelTotal t;
  t.value = v;
  return t;
}

TEST_F(AccountsTest, AnotherUserOnAPlatformTakesItsTotalsAway) {
  EXPECT_FALSE(*upsert_account_clearing_totals(db(), account("twitch", "u1")));
  ASSERT_TRUE(upsert_channel_total(db(), Platform::Twitch, ChannelMetric::Followers, total(10)));
  ASSERT_TRUE(upsert_channel_total(db(), Platform::Kick, ChannelMetric::Followers, total(3)));
  // The same user signs in again, so both totals stay.
  EXPECT_FALSE(*upsert_account_clearing_totals(db(), account("twitch", "u1")));
  EXPECT_EQ(list_channel_totals(db())->size(), 2u);
  // A different user clears the Twitch total; the Kick one belongs to another platform and
  // remains.
  EXPECT_TRUE(*upsert_account_clearing_totals(db(), account("twitch", "u2")));
  auto left = list_channel_totals(db());
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ((*left)[0].platform, Platform::Kick);
  EXPECT_FALSE(*delete_account(db(), Platform::Kick));  // no account row, totals go anyway
  EXPECT_TRUE(list_channel_totals(db())->empty());
  EXPECT_TRUE(*delete_account(db(), Platform::Twitch));
}

TEST_F(AccountsTest, AccountsListByPlatformWithTheirScopes) {
  auto yt = account("youtube", "y");
  yt.scopes = {"a", "b"};
  yt.avatar_url = "https://x/y.png";
  for (const auto& a : {yt, account("twitch", "t"), account("facebook", "f"), account("kick", "k")}) {
    ASSERT_TRUE(upsert_account(db(), a));
  }
  // Three of the four accounts have no scopes or avatar; the YouTube one has both.
  EXPECT_EQ(number("SELECT COUNT(*) FROM accounts WHERE scopes = '[]' AND avatar_url IS NULL"), 3);
  auto list = list_accounts(db());
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].platform, "facebook");
  EXPECT_EQ((*list)[3], yt);
  // Valid JSON of the wrong shape in one row is enough to fail the whole list.
  run("UPDATE accounts SET scopes = '{}' WHERE platform = 'kick'");
  EXPECT_FALSE(list_accounts(db()));
}

TEST_F(AccountsTest, TotalsReadBackAndOddRowsAreLeftOut) {
  core::ChannelTotal hidden;
  hidden.status = core::TotalStatus::Hidden;
  hidden.reason = "hidden";
  ASSERT_TRUE(upsert_channel_total(db(), Platform::Youtube, ChannelMetric::Followers, hidden));
  ASSERT_TRUE(upsert_channel_total(db(), Platform::Twitch, ChannelMetric::PaidSubs, total(UINT64_MAX)));
  auto replaced = total(7);
  replaced.rounded = true;
  ASSERT_TRUE(upsert_channel_total(db(), Platform::Youtube, ChannelMetric::Followers, replaced));
  // The first row has an unknown metric and the second an unknown status, so both are skipped. The
  // third is kept without its negative value, which makes three rows with the YouTube and Twitch
  // totals.
  run("INSERT INTO channel_totals(platform, metric, value, status) VALUES ('kick', 'subs', 1, 'ok'), "
      "('kick', 'followers', 1, 'paused'), ('kick', 'paid_subs', -5, 'ok')");
  auto list = list_channel_totals(db());
  ASSERT_EQ(list->size(), 3u);
  for (const auto& t : *list) {
    if (t.platform == Platform::Youtube) {
      EXPECT_EQ(t.total, replaced);  // the null reason replaced too
    } else if (t.platform == Platform::Twitch) {
      EXPECT_EQ(t.total.value, static_cast<std::uint64_t>(INT64_MAX));
    } else if (t.platform == Platform::Kick) {
      EXPECT_EQ(t.total.value, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace corvalith::store
