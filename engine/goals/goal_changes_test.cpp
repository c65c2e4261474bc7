/*
 * Runs goal changes on a test engine and compares the answer given, the list in the settings and,
 * in places, the rows in the store. The first test also follows the frames a change sends over the
 * bus. The rest cover refusals, which must leave list and store as they were, progress that
 * changed behind the settings' back, and a repeated delete.
 */
#include "engine/goals/goal_changes.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/audience/goals.hpp"

namespace corvalith::engine {
namespace {

class GoalChanges : public testing::EngineTest {
 protected:
  // Target amounts are in display units, as the page gives them; the currency stays unset unless a
  // test passes one.
  static core::GoalView view(std::string id, core::GoalKind kind, double target,
                             std::optional<std::string> currency = std::nullopt) {
    core::GoalView v;
    v.id = std::move(id);
    v.title = "Goal";
    v.kind = kind;
    v.target = target;
    v.currency = std::move(currency);
    return v;
  }
  // Takes a new snapshot at each call, so a comparison sees the list after the latest change.
  std::vector<core::Goal> listed() { return engine_->settings().snapshot().goals; }
  // Empty on success, so it can be streamed into an assertion without asking a good result for its
  // error.
  static std::string text_of(const EngineResult<core::Goal>& r) { return r ? "" : to_text(r.error()); }
};

// A change is stored, the list read back and swapped in, then the overlays
// get "state" with the goals and the page "goals", in that order.
TEST_F(GoalChanges, ACreateIsStoredSwappedInAndSentToOverlaysThenThePage) {
  // Both subscriptions come before the create, so its frames find the receivers in place.
  auto overlay = engine_->bus().subscribe_overlay();
  auto live = engine_->bus().subscribe_live();
  auto made = run(create_goal(*engine_, view("  ", core::GoalKind::Tips, 12.345, " usd ")));
  ASSERT_TRUE(made) << text_of(made);
  EXPECT_EQ(made->id.size(), 26u) << "a blank id is given a new one";
  // The target is stored in hundredths and rounded: 12.345 becomes 1235, which goes out as 12.35
  // in the frame below.
  EXPECT_EQ(made->target, 1235);
  // The currency " usd " comes back trimmed and in capitals.
  EXPECT_EQ(made->currency, std::optional<std::string>("USD"));
  EXPECT_EQ(listed(), std::vector<core::Goal>{*made});
  // The list swapped in is the one read back from the store, so the two must be equal.
  EXPECT_EQ(store::load_goals(engine_->store()).value(), listed());

  auto state = run(overlay.recv());
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)->target, OverlayTarget(overlay_target::All{}));
  const auto state_frame = json::parse_value(*(*state)->frame).value();
  EXPECT_EQ(state_frame["type"], "state");
  EXPECT_EQ(state_frame["seq"], (*state)->seq);
  EXPECT_EQ(state_frame["data"]["goals"][0]["id"], made->id);
  EXPECT_EQ(state_frame["data"]["goals"][0]["target"], 12.35);
  auto goals = run(live.recv());
  ASSERT_TRUE(goals);
  const auto goals_frame = json::parse_value(**goals).value();
  EXPECT_EQ(goals_frame["type"], "goals");
  // publish_goals builds the list once for both frames, so the page and the overlays get equal
  // goals.
  EXPECT_EQ(goals_frame["data"], state_frame["data"]["goals"]);
}

TEST_F(GoalChanges, RefusalsChangeNothing) {
  auto made = run(create_goal(*engine_, view("g1", core::GoalKind::Follows, 10)));
  ASSERT_TRUE(made);
  struct Case {
    const char* what;
    EngineResult<core::Goal> got;
    std::string message;
  };
  // All seven calls run while this array is built, before the first check, so the comparison after
  // the loop covers them together. The last two meet different limits: 1e12 + 1 converts to units
  // and fails adjust_goal's own bound, while 1e16 is already refused by the conversion, hence the
  // two messages.
  Case cases[] = {
      {"taken id", run(create_goal(*engine_, view("g1", core::GoalKind::Follows, 5))),
       "A goal with that id already exists."},
      {"not whole", run(create_goal(*engine_, view("", core::GoalKind::Follows, 2.5))),
       "The target must be a whole number."},
      {"replace missing", run(replace_goal(*engine_, "nope", view("", core::GoalKind::Follows, 5))), "goal not found"},
      {"adjust missing", run(adjust_goal(*engine_, "nope", 1)), "goal not found"},
      {"adjust fraction", run(adjust_goal(*engine_, "g1", 2.5)), "This goal counts whole numbers."},
      {"adjust past the change limit", run(adjust_goal(*engine_, "g1", 1e12 + 1)), "That change is too large."},
      {"adjust past the amount limit", run(adjust_goal(*engine_, "g1", 1e16)), "That amount is too large."},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.got) << c.what;
    EXPECT_EQ(to_text(c.got.error()), c.message) << c.what;
  }
  EXPECT_EQ(listed(), std::vector<core::Goal>{*made});
  // The store is compared as well, since a refused change could have left a row behind without the
  // list showing it.
  EXPECT_EQ(store::load_goals(engine_->store()).value(), listed());
}

// Progress counted outside the page (an event) is the base of an adjust, and
// a replace keeps the id and the progress.
TEST_F(GoalChanges, AdjustAddsToTheStoredRowAndReplaceKeepsProgress) {
  ASSERT_TRUE(run(create_goal(*engine_, view("g1", core::GoalKind::Follows, 100))));
  // Goes straight to the store, so the row says 10 while the settings list still says 0. The
  // adjust by -15 then gives -5 from the row; from the list it would have given -15.
  ASSERT_TRUE(store::adjust_goal_progress(engine_->store(), "g1", 10));
  auto down = run(adjust_goal(*engine_, "g1", -15));
  ASSERT_TRUE(down) << text_of(down);
  EXPECT_EQ(down->current, -5);
  // Progress may go below zero, and the reloaded list shows it as stored.
  EXPECT_EQ(listed().at(0).current, -5);

  // The id in the view has no effect: the goal is still "g1" and keeps its -5 while the target
  // changes.
  auto replaced = run(replace_goal(*engine_, "g1", view("ignored", core::GoalKind::Follows, 200)));
  ASSERT_TRUE(replaced) << text_of(replaced);
  EXPECT_EQ(replaced->id, "g1");
  EXPECT_EQ(replaced->target, 200);
  EXPECT_EQ(replaced->current, -5);
  // This view gets through replace_goal's own tests; the store turns the change of kind down, so
  // the error is a Store one and not an invalid input.
  auto rekinded = run(replace_goal(*engine_, "g1", view("", core::GoalKind::Tips, 5, "USD")));
  ASSERT_FALSE(rekinded) << "a goal with progress keeps its kind";
  EXPECT_TRUE(rekinded.error().is<EngineError::Store>());
}

TEST_F(GoalChanges, ADeleteTakesTheGoalOutOnce) {
  ASSERT_TRUE(run(create_goal(*engine_, view("g1", core::GoalKind::Follows, 10))));
  ASSERT_TRUE(run(create_goal(*engine_, view("g2", core::GoalKind::Follows, 10))));
  EXPECT_TRUE(run(delete_goal(*engine_, "g1")));
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].id, "g2");
  // delete_goal makes no lookup in the settings list, so this also checks that the store reports a
  // row that is already gone.
  auto again = run(delete_goal(*engine_, "g1"));
  ASSERT_FALSE(again);
  EXPECT_EQ(to_text(again.error()), "goal not found");
}

}  // namespace
}  // namespace corvalith::engine
