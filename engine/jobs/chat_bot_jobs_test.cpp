/*
 * Checks quotes, watch time, points and giveaway entries by running each job to its end against a
 * test engine's store. Rows are seeded through the store or the jobs themselves, and outcomes are
 * read back through other jobs, so a write and its matching read are checked together. A refusal
 * shows up either as an error or as a value saying that nothing changed.
 */
#include "engine/jobs/chat_bot_jobs.hpp"

#include <gtest/gtest.h>

#include "engine/testing/test_engine.hpp"
#include "store/tables/audience/watch_time.hpp"

namespace corvalith::engine {
namespace {

using core::Platform;
using Outcome = store::PointsChange::Outcome;

class ChatBotJobs : public testing::EngineTest {
 protected:
  // The identity goes in first, since points can't be changed for a viewer without one; with 0
  // points it is all that is stored. A failed ASSERT returns from this helper only, and the test
  // goes on.
  void viewer(std::string id, std::int64_t points) {
    core::Actor a{.platform = Platform::Twitch, .id = id, .login = id, .display_name = id};
    ASSERT_TRUE(store::upsert_identity(engine_->store(), a, false));
    if (points > 0) {
      ASSERT_TRUE(store::adjust_points(engine_->store(), Platform::Twitch, id, points, true));
    }
  }
  // An empty optional means no stored identity; value() throws if the job itself failed, so an
  // error can't pass for a missing viewer.
  std::optional<std::int64_t> balance(std::string id) {
    return run(points_balance_job(*engine_, Platform::Twitch, std::move(id))).value();
  }
};

TEST_F(ChatBotJobs, AQuoteIsTrimmedAndCountedInCharactersNotBytes) {
  std::string emoji;
  // One character of four bytes, 400 times: 1,600 bytes that still count as 400 characters.
  for (int i = 0; i < 400; ++i) emoji += "\xF0\x9F\x98\x80";
  struct Case {
    std::string text;
    bool kept;
  };
  const Case cases[] = {
      {"   ", false},
      {"  " + std::string(400, 'a') + "\n", true},
      {std::string(401, 'a'), false},
      {emoji, true},
  };
  for (const auto& c : cases) {
    auto added = run(add_quote_job(*engine_, c.text, "mod"));
    ASSERT_EQ(added.has_value(), c.kept) << c.text.size();
    if (added) {
      EXPECT_LE(added->text.size(), c.text.size());
      // No kept case has a space or line break inside, so finding one means the ends weren't
      // trimmed.
      EXPECT_EQ(added->text.find_first_of(" \n"), std::string::npos);
      EXPECT_EQ(run(quote_by_number_job(*engine_, added->id)).value(), std::optional(*added));
    } else {
      EXPECT_EQ(to_text(added.error()), "quotes are 1 to 400 characters");
    }
  }
  EXPECT_EQ(run(count_quotes_job(*engine_)).value(), 2);
}

TEST_F(ChatBotJobs, QuotesThatArentThereAreNoneAndRemovingOneIsNotFound) {
  EXPECT_EQ(run(random_quote_job(*engine_)).value(), std::nullopt);
  auto added = run(add_quote_job(*engine_, "hello", "mod"));
  ASSERT_TRUE(added);
  EXPECT_EQ(run(random_quote_job(*engine_)).value(), std::optional(*added));
  // Only one quote is stored, so the number after it is free.
  for (std::int64_t id : {std::int64_t{0}, std::int64_t{-1}, added->id + 1}) {
    EXPECT_EQ(run(quote_by_number_job(*engine_, id)).value(), std::nullopt) << id;
  }
  auto gone = run(remove_quote_job(*engine_, added->id + 1));
  ASSERT_FALSE(gone);
  EXPECT_TRUE(gone.error().is<EngineError::Store>());
  EXPECT_TRUE(run(remove_quote_job(*engine_, added->id)));
  EXPECT_EQ(run(count_quotes_job(*engine_)).value(), 0);
}

TEST_F(ChatBotJobs, AStoreThatFailsIsAnErrorNeverNoQuote) {
  // Without its table the read can't answer, and that must differ from the empty optional that
  // means no quotes.
  sql("DROP TABLE quotes;");
  auto random = run(random_quote_job(*engine_));
  ASSERT_FALSE(random);
  EXPECT_TRUE(random.error().is<EngineError::Store>());
  EXPECT_FALSE(run(count_quotes_job(*engine_)));
}

TEST_F(ChatBotJobs, WatchTimeWithoutARowIsZero) {
  EXPECT_EQ(run(watch_time_job(*engine_, Platform::Twitch, "u")).value(), 0);
  const store::AccountRef who[] = {{Platform::Twitch, "u"}};
  ASSERT_TRUE(store::add_watch_minutes(engine_->store(), who, 90));
  EXPECT_EQ(run(watch_time_job(*engine_, Platform::Twitch, "u")).value(), 90);
}

TEST_F(ChatBotJobs, PointsCommandsFloorAtZeroWhileMovesAndBetsRefuseWhatIsntThere) {
  viewer("giver", 40);
  viewer("taker", 30);
  EXPECT_EQ(run(move_points_job(*engine_, Platform::Twitch, "giver", "taker", 50)).value(), false);
  EXPECT_EQ(balance("giver"), 40);
  EXPECT_EQ(balance("taker"), 30);
  EXPECT_EQ(run(move_points_job(*engine_, Platform::Twitch, "giver", "taker", 15)).value(), true);
  auto both = run(two_balances_job(*engine_, Platform::Twitch, "giver", "taker")).value();
  EXPECT_EQ(both, std::pair(std::optional<std::int64_t>(25), std::optional<std::int64_t>(45)));

  // The taker has 45 after the move, so a loss of 100 ends at 0 and still counts as applied.
  auto floored = run(change_balance_job(*engine_, Platform::Twitch, "taker", -100)).value();
  EXPECT_EQ(floored, (store::PointsChange{Outcome::Applied, 0}));
  // The same loss against the giver's 25 is refused as a bet, and the answer carries the unchanged
  // balance.
  auto bet = run(settle_roulette_job(*engine_, Platform::Twitch, "giver", -100)).value();
  EXPECT_EQ(bet, (store::PointsChange{Outcome::NotEnough, 25}));
  EXPECT_EQ(balance("giver"), 25);

  EXPECT_EQ(balance("nobody"), std::nullopt);
  // Reading an unknown viewer's balance gives none, but changing it is an error.
  auto unknown = run(change_balance_job(*engine_, Platform::Twitch, "nobody", 5));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(to_text(unknown.error()), "viewer not found");
}

TEST_F(ChatBotJobs, AGiveawayIsEnteredOnceAndItsEntriesComeBack) {
  viewer("fan", 100);
  EXPECT_EQ(run(enter_giveaway_job(*engine_, "g1", Platform::Twitch, "fan", 30)).value(),
            (store::PointsChange{Outcome::Applied, 70}));
  auto again = run(enter_giveaway_job(*engine_, "g1", Platform::Twitch, "fan", 30));
  ASSERT_FALSE(again);
  EXPECT_EQ(to_text(again.error()), "already entered");
  // The refused second try held nothing, so one entry of 30 is refunded and 70 becomes 100 again.
  EXPECT_EQ(run(refund_unfinished_giveaways_job(*engine_)).value(), 1u);
  EXPECT_EQ(balance("fan"), 100);
}

}  // namespace
}  // namespace corvalith::engine
