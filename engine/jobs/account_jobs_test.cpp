/*
 * Runs the account jobs on a test engine and reads the rows back with store::list_accounts, so the
 * checks see what was stored and not just what a job answered. One lookup result, for user id
 * "chan" and sign-in time 500, is tried against stored YouTube rows that differ from it in one
 * value at a time. The rows stay in the store from case to case.
 */
#include "engine/jobs/account_jobs.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// The names, picture and scopes are the same for each row, so a refresh shows as "old" turning
// into "@new", and a lost scope would show too.
store::ConnectedAccount account(std::string platform, std::string user_id, std::int64_t connected_at) {
  return store::ConnectedAccount{.platform = std::move(platform),
                                 .user_id = std::move(user_id),
                                 .login = "old",
                                 .display_name = "Old",
                                 .scopes = {"read"},
                                 .avatar_url = "https://old/pic.png",
                                 .connected_at = connected_at};
}

class AccountJobs : public testing::EngineTest {
 protected:
  std::vector<store::ConnectedAccount> accounts() { return store::list_accounts(engine_->store()).value(); }
};

TEST_F(AccountJobs, TheYoutubeRowFollowsTheChannelOnlyForTheSignInTheLookupServed) {
  EXPECT_TRUE(run(list_accounts_job(*engine_)).value().empty());
  const YoutubeChannelFound found{"chan", "@new", "New", std::nullopt, 500};
  EXPECT_EQ(run(refresh_youtube_account_job(*engine_, found)).value(), std::nullopt);  // no YouTube row

  // This row has the lookup's user id and time, so only its platform keeps the refresh from
  // changing it.
  ASSERT_TRUE(store::upsert_account(engine_->store(), account("twitch", "chan", 500)));
  struct Case {
    store::ConnectedAccount stored;
    bool written;
  };
  const Case cases[] = {
      {account("youtube", "chan", 900), false},   // connected again since the lookup began
      {account("youtube", "other", 500), false},  // another channel signed in
      {account("youtube", "chan", 500), true},
  };
  for (const auto& c : cases) {
    // The upsert replaces the YouTube row of the case before, which is why the count below stays
    // at two.
    ASSERT_TRUE(store::upsert_account(engine_->store(), c.stored));
    auto refreshed = run(refresh_youtube_account_job(*engine_, found));
    // A refresh that writes nothing is still a success; it just holds no account.
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->has_value(), c.written) << c.stored.user_id << " " << c.stored.connected_at;
    const auto rows = accounts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], account("twitch", "chan", 500));
    // Starting from the stored row checks that the platform, user id, scopes and sign-in time are
    // left as they were.
    store::ConnectedAccount expected = c.stored;
    if (c.written) {
      expected.login = "@new";
      expected.display_name = "New";
      expected.avatar_url = std::nullopt;  // a channel without a picture drops the stored one
    }
    EXPECT_EQ(rows[1], expected);
  }
}

TEST_F(AccountJobs, TheDataFolderIsTheOneTheStoreWasOpenedIn) {
  EXPECT_EQ(run(data_folder_job(*engine_)).value(), dir_.path());
}

}  // namespace
}  // namespace corvalith::engine
