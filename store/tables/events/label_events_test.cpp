/*
 * Checks the queries behind the labels: the latest follower, subscriber and tip, and the tallies
 * over a period. Each test fills the log through put(), mixes events that count with ones that
 * must be passed over, and then reads the result. Most events share the time 100, so it is the
 * order of insertion that makes one the latest.
 */
#include "store/tables/events/event_summaries.hpp"

#include "store/tables/events/events.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;

core::Actor who(std::string id) {
  core::Actor a;
  a.platform = Platform::Twitch;
  a.id = id;
  a.display_name = "N" + id;
  return a;
}

class LabelEventsTest : public testing::StoreTest {
 protected:
  // Returns nothing because ASSERT_TRUE leaves the function with a bare return when it fails.
  // Hiding is a second step in raw SQL, after the row exists.
  void put(std::string id, core::EventKind kind, std::optional<std::string> source = std::nullopt,
           std::int64_t at = 100, bool hidden = false) {
    core::Event e;
    e.id = id;
    e.platform = Platform::Twitch;
    e.source_id = std::move(source);
    e.kind = std::move(kind);
    e.occurred_at = at;
    e.received_at = at;
    ASSERT_TRUE(insert_event(db(), e));
    if (hidden) run("UPDATE events SET hidden = 1 WHERE id = '" + id + "'");
  }
  core::EventKind tip(std::string who_id, core::TipStatus status, std::int64_t minor = 500) {
    core::kind::Tip t;
    t.actor = who(std::move(who_id));
    t.money = {minor, "USD"};
    t.payment_ref = "ref";
    t.status = status;
    return t;
  }
};

TEST_F(LabelEventsTest, AnEmptyLogGivesEmptyValues) {
  auto latest = load_latest_label_events(db());
  ASSERT_TRUE(latest) << to_text(latest.error());
  EXPECT_EQ(latest->latest_follower, std::nullopt);
  // Two nullopt bounds mean the whole log. On an empty table the highest seq is reported as 0, not
  // as an error.
  auto tally = tally_support_events_with_max_seq(db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(tally);
  EXPECT_EQ(tally->second, 0u);
  EXPECT_EQ(tally->first.follows, 0u);
}

TEST_F(LabelEventsTest, LatestValuesPassOverWhatDoesNotCount) {
  core::kind::Follow f;
  f.actor = who("old");
  put("f1", f);
  f.actor = who("hidden");
  put("f2", f, std::nullopt, 100, true);
  core::kind::Subscription paid;
  paid.actor = who("self");
  put("s1", paid);
  core::kind::Subscription gifted;
  gifted.actor = who("giftee");
  // The gifted subscription is newer than the paid one, yet the label must keep naming self.
  gifted.gifted_by = who("gifter");
  put("s2", gifted);
  put("t1", tip("good", core::TipStatus::Captured), "pay1");
  put("t2", tip("pending", core::TipStatus::Pending), "pay2");
  put("t3", tip("refunded", core::TipStatus::Captured), "pay3");
  core::kind::Reversal back;
  // A reversal points at the tip by its source id, pay3, and not by its event id t3. That is why
  // the tips here are stored with a source.
  back.original_source_id = "pay3";
  put("r1", back);
  auto latest = load_latest_label_events(db());
  ASSERT_TRUE(latest) << to_text(latest.error());
  EXPECT_EQ(latest->latest_follower, "Nold");
  EXPECT_EQ(latest->latest_sub, "Nself");
  ASSERT_TRUE(latest->latest_tip);
  EXPECT_EQ(latest->latest_tip->name, "Ngood");  // the pending and the reversed tip are passed over
}

TEST_F(LabelEventsTest, TalliesTakeThePeriodAndEveryReversal) {
  core::kind::Follow f;
  f.actor = who("a");
  put("f1", f, std::nullopt, 50);
  put("f2", f, std::nullopt, 150);
  put("f3", f, std::nullopt, 150, true);
  // Of the three follows, f1 at 50 lies before the period and f3 is hidden, which leaves f2.
  // Without bounds f1 counts again, giving 2.
  auto period = tally_support_events(db(), 100, 200);
  ASSERT_TRUE(period) << to_text(period.error());
  EXPECT_EQ(period->follows, 1u);
  EXPECT_EQ(tally_support_events(db(), std::nullopt, std::nullopt)->follows, 2u);
  auto with_seq = tally_support_events_with_max_seq(db(), std::nullopt, std::nullopt);
  // The highest seq belongs to the hidden f3, so it covers rows that the tally itself leaves out.
  EXPECT_EQ(with_seq->second, static_cast<std::uint64_t>(number("SELECT MAX(seq) FROM events")));
}

}  // namespace
}  // namespace corvalith::store
