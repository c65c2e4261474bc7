/*
 * Runs the rule changes against a test engine and compares what the settings list, what the store
 * holds and what goes out on the overlay bus. The first test follows a rule from creation to
 * deletion, the second collects refusals and checks that they left no trace, and the third splits
 * a rule by platform and reads the frames that result.
 */
#include "engine/alerts/alert_rule_changes.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/choice/variation_choice.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/alerts/alert_rules.hpp"

namespace corvalith::engine {
namespace {

// A rule that is accepted as long as its kinds are, so a test can provoke a refusal through the
// kinds alone.
core::AlertRule rule(std::string id, std::vector<std::string> kinds) {
  core::AlertRule r;
  r.id = std::move(id);
  r.name = "Follows";
  r.enabled = true;
  r.kinds = std::move(kinds);
  r.variations = {core::default_variation("v1", "Hi")};
  return r;
}

class AlertRuleChanges : public testing::EngineTest {
 protected:
  // The ids in memory, in list order. Compared with stored(), which reads the database, they show
  // whether the swap and the store agree.
  std::vector<std::string> listed() {
    return engine_->settings().read([](const SettingsState& s) {
      std::vector<std::string> ids;
      for (const auto& r : s.alert_rules) ids.push_back(r.id);
      return ids;
    });
  }
  std::vector<std::string> stored() {
    const auto rules = store::list_alert_rules(engine_->store()).value();
    std::vector<std::string> ids;
    for (const auto& r : rules) ids.push_back(r.id);
    return ids;
  }
};

TEST_F(AlertRuleChanges, ChangesAreStoredThenSwappedIn) {
  auto made = run(create_alert_rule(*engine_, rule(" ", {"follow"})));
  ASSERT_TRUE(made) << to_text(made.error());
  // A ULID is written with 26 characters. The id passed in was a single space, so this also covers
  // the trimming.
  EXPECT_EQ(made->id.size(), 26u) << "a blank id is given a new one";
  ASSERT_TRUE(run(create_alert_rule(*engine_, rule("second", {"raid"}))));
  EXPECT_EQ(listed(), (std::vector<std::string>{made->id, "second"}));

  // Saved under the id it already has, which takes the path of replacing a rule instead of adding
  // one.
  auto renamed = *made;
  renamed.name = "Renamed";
  ASSERT_TRUE(run(upsert_alert_rule(*engine_, renamed)));
  EXPECT_EQ(listed(), (std::vector<std::string>{made->id, "second"})) << "a replaced rule keeps its place";
  EXPECT_EQ(alert_rule_by_id(engine_->settings(), made->id)->name, "Renamed");

  ASSERT_TRUE(run(delete_alert_rule(*engine_, made->id)));
  EXPECT_EQ(listed(), std::vector<std::string>{"second"});
  EXPECT_EQ(stored(), listed());
}

template <class T>
std::string refusal(const EngineResult<T>& r) {
  // An accepted change gets a text of its own, so a refusal that fails to happen shows up as a
  // plain mismatch with the expected message.
  return r ? std::string("accepted") : to_text(r.error());
}

TEST_F(AlertRuleChanges, RefusalsChangeNothing) {
  ASSERT_TRUE(run(create_alert_rule(*engine_, rule("follows", {"follow"}))));
  // The calls run one after another while the array is being filled, and the checks come later.
  // The two list comparisons at the end therefore cover all four refusals at once: neither "other"
  // nor a split rule may appear, and "follows" must still be there.
  const std::pair<std::string, std::string> cases[] = {
      {refusal(run(create_alert_rule(*engine_, rule("follows", {"raid"})))), "A rule with that id already exists."},
      {refusal(run(upsert_alert_rule(*engine_, rule("other", {"chat_message"})))),
       "'chat_message' isn't an event type that can show an alert"},
      {refusal(run(delete_alert_rule(*engine_, "none"))), "alert rule not found"},
      {refusal(run(split_alert_rule_platform(*engine_, "follows", core::Platform::Youtube, std::nullopt))),
       "YouTube doesn't have that kind of alert."},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  EXPECT_EQ(listed(), std::vector<std::string>{"follows"});
  EXPECT_EQ(stored(), listed());
}

// The split swaps the list read back in, and the overlays whose alert
// widgets now show the new rule are sent their "config".
TEST_F(AlertRuleChanges, ASplitSwapsTheListInAndTellsTheChangedOverlays) {
  ASSERT_TRUE(run(create_alert_rule(*engine_, rule("follows", {"follow"}))));
  // Two overlays with an alert widget each: o1 shows the rule about to be split, while o2 names
  // another id and must be left alone.
  sql(R"(INSERT INTO overlays(id, name, token, width, height, widgets, created_at, updated_at) VALUES
      ('o1', 'A', 't1', 1920, 1080, '[{"id":"a","kind":"alerts","x":0,"y":0,"w":1,"h":1,"config":{"rule_ids":["follows"]}}]', 1, 1),
      ('o2', 'B', 't2', 1920, 1080, '[{"id":"a","kind":"alerts","x":0,"y":0,"w":1,"h":1,"config":{"rule_ids":["other"]}}]', 2, 1))");
  // Subscribed before the split, because the frame is sent while the split is still running.
  auto frames = engine_->bus().subscribe_overlay();
  auto split = run(split_alert_rule_platform(*engine_, "follows", core::Platform::Kick, std::nullopt));
  ASSERT_TRUE(split) << to_text(split.error());
  EXPECT_EQ(split->changed_overlays, std::vector<std::string>{"o1"});
  // The new rule's id is made from the old one and the platform, here "follows" and Kick giving
  // "follows_kick", and it stands behind the original.
  EXPECT_EQ(listed(), (std::vector<std::string>{"follows", "follows_kick"}));
  EXPECT_EQ(split->rules.size(), 2u);

  // A marker after the split shows that o1's "config" was the only frame.
  engine_->bus().send_overlay(build_overlay_frame(overlay_target::All{}, 0, "marker", json::Value::object()));
  auto config = run(frames.recv());
  ASSERT_TRUE(config);
  // Addressed to o1 alone, so other overlays aren't told to reload a config that didn't change.
  EXPECT_EQ((*config)->target, OverlayTarget(overlay_target::Overlay{"o1"}));
  const auto sent = json::parse_value(*(*config)->frame).value();
  EXPECT_EQ((*config)->type, "config");
  EXPECT_EQ(sent["type"], "config");
  // The frame already carries the widget as stored after the split, with the new rule added behind
  // the one it came from.
  EXPECT_EQ(sent["data"]["widgets"][0]["config"]["rule_ids"], json::Value::array({"follows", "follows_kick"}));
  auto marker = run(frames.recv());
  ASSERT_TRUE(marker);
  EXPECT_EQ((*marker)->type, "marker");
}

}  // namespace
}  // namespace corvalith::engine
