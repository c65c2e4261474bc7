// The stream labels through the running engine: audience events reach the labels
// of every overlay that shows one, a reversal reads the latest tip back from the
// log, and the texts of all sources at once.
#include "engine/labels/stream_labels.hpp"

#include "engine/pipeline/pipeline_fixture.hpp"
#include "engine/labels/overlay_labels.hpp"
#include "engine/studio/studio_tools.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine::pipeline_testing {
namespace {

// The config goes in as given; a label without a "template" shows the bare value in the tests
// below.
core::Widget label(std::string id, json::Value config) {
  core::Widget w;
  w.id = std::move(id);
  w.kind = core::WidgetKind::Label;
  w.w = 200;
  w.h = 40;
  w.config = std::move(config);
  return w;
}

class StreamLabelsTest : public Pipeline {
 protected:
  // Writes straight to the store and returns the new overlay's id, or an empty string after a
  // failed expectation.
  std::string add_overlay(std::vector<core::Widget> widgets) {
    core::Overlay o;
    o.name = "Labels";
    o.width = 1920;
    o.height = 1080;
    o.widgets = std::move(widgets);
    auto made = store::insert_overlay(engine_->store(), o);
    EXPECT_TRUE(made) << (made ? "" : store::to_text(made.error()));
    return made ? made->id : std::string();
  }

  // `cents` is the amount in minor units, so 500 shows as "$5". `source` is the id that
  // reversal_of takes to undo this tip.
  core::Event tip_of(std::string name, std::int64_t cents, std::string source) {
    auto e = tip(std::move(source), core::TipStatus::Captured);
    auto& t = std::get<core::EventKind::Tip>(e.kind);
    t.actor.display_name = std::move(name);
    t.money.minor = cents;
    return e;
  }
  core::Event reversal_of(std::string source) {
    core::Event e;
    e.platform = core::Platform::Tips;
    // Its own id, distinct from the tip's, which is named inside the reversal.
    e.source_id = "rev-" + source;
    e.kind = core::EventKind::Reversal{std::move(source), core::ReversalReason::Refund};
    return e;
  }

  // The overlays that got a labels frame for this event, in the order sent.
  std::vector<std::string> labelled_overlays(core::Event e) {
    handled(std::move(e));
    std::vector<std::string> out;
    for (;;) {
      // Reads until 200 ms pass without a frame. This also empties the queue, so the next call
      // sees only frames sent after it.
      auto got = run(async::with_timeout(overlay_.recv(), 200ms));
      if (!got || !*got) return out;
      const auto* to = std::get_if<overlay_target::Overlay>(&(**got)->target);
      if (to && (**got)->type == "state") out.push_back(to->id);
    }
  }

  // Returns the whole frame, with the texts under ["data"]["labels"], or null when no labels frame
  // came; tests check for null before they look inside.
  json::Value labels_after(core::Event e) {
    handled(std::move(e));
    json::Value last;
    // The frame of this event's publication is the newest labels frame.
    for (;;) {
      auto got = run(async::with_timeout(overlay_.recv(), 200ms));
      if (!got || !*got) return last;
      auto v = json::parse_value(*(**got)->frame);
      if (v && (*v)["type"] == "state" && (*v)["data"].contains("labels")) last = *v;
    }
  }
};

// Goes through an insert, an update and a delete. Each must change the store's overlays
// generation, or label_overlays would answer from its kept list and the frames would go to the
// wrong overlays.
TEST_F(StreamLabelsTest, OverlaysWrittenSinceTheLastPublicationAreSeenByTheNext) {
  const std::string first = add_overlay({label("a", {{"source", "session_follows"}})});
  EXPECT_EQ(labelled_overlays(follow("f1")), std::vector<std::string>{first});
  EXPECT_EQ(labelled_overlays(follow("f2")), std::vector<std::string>{first}) << "the kept list";

  // Written past the engine, straight into the store: the kept list is stale.
  const std::string second = add_overlay({label("b", {{"source", "session_follows"}})});
  EXPECT_EQ(labelled_overlays(follow("f3")), (std::vector<std::string>{first, second}));
  auto edited = store::get_overlay(engine_->store(), first);
  ASSERT_TRUE(edited);
  // The overlay stays in the store, but without a label widget it no longer belongs in the list.
  edited->widgets.clear();
  ASSERT_TRUE(store::update_overlay(engine_->store(), *edited));
  EXPECT_EQ(labelled_overlays(follow("f4")), std::vector<std::string>{second}) << "its label is gone";
  ASSERT_TRUE(store::delete_overlay_row(engine_->store(), second));
  EXPECT_TRUE(labelled_overlays(follow("f5")).empty());
}

// One follow seen through six labels: a name, a session count, a month in another zone, a source
// with no value yet, a train below its threshold and a template that also reads a counter.
TEST_F(StreamLabelsTest, AnEventReachesEveryLabelOfTheOverlay) {
  add_overlay({
      label("latest", {{"source", "latest_follower"}, {"template", "{value} followed!"}}),
      label("session", {{"source", "session_follows"}}),
      label("month", {{"source", "monthly_follows"}, {"timezone_offset_min", 60}}),
      label("tip", {{"source", "latest_tip"}, {"template", "Thanks {value}"}}),
      label("train", {{"source", "combo_train"}, {"template", "{level}"}}),
      label("counted", {{"source", "session_follows"}, {"template", "{value} of {count:deaths}"}}),
  });
  // Set before the event, because the counters are read while the publication builds its texts.
  engine_->studio().set_counter_values({{"deaths", 3}});
  const auto frame = labels_after(follow("f1"));
  ASSERT_FALSE(frame.is_null());
  const auto& labels = frame["data"]["labels"];
  EXPECT_EQ(labels["latest"], "Viewer u1 followed!");
  EXPECT_EQ(labels["session"], "1");
  EXPECT_EQ(labels["month"], "1") << "the +60 month was loaded from the log, which holds the follow";
  EXPECT_EQ(labels["tip"], "") << "no tip yet: not the fixed words alone";
  EXPECT_EQ(labels["train"], "") << "one event is no running train";
  EXPECT_EQ(labels["counted"], "1 of 3");
  EXPECT_EQ(frame["data"]["label_trains"]["train"], nullptr);
  // All six widgets have a member here, the five that aren't trains included.
  EXPECT_EQ(frame["data"]["label_trains"].size(), 6U);

  // A test event changes nothing and is still published.
  auto test_event = follow("f2", core::EventOrigin::Test);
  test_event.occurred_at = kStart;
  // Hands the event directly to the labels and waits until its publication is done.
  ASSERT_FALSE(async::block_on(runtime_->executor(), record_label_event(*engine_, test_event)));
  const auto after_test = next_overlay("state");
  EXPECT_EQ(after_test["data"]["labels"]["session"], "1");
  // A higher number shows that this is a new frame and not the earlier one read again.
  EXPECT_GT(after_test["seq"].get<std::uint64_t>(), frame["seq"].get<std::uint64_t>());
}

// Settings that fail their check (an overlay stored before the check, here an
// offset out of range written past it) still show the session's value of a
// source it keeps, through the label's template.
TEST_F(StreamLabelsTest, ALabelWhoseSettingsFailShowsTheSessionsValue) {
  // -719 lies within -720 to 840. The SQL below finds it by its text and puts 5000 in its place,
  // which is out of range.
  add_overlay({
      label("follower", {{"source", "latest_follower"}, {"template", "{value} followed!"}, {"timezone_offset_min", -719}}),
      label("count", {{"source", "session_follows"}, {"timezone_offset_min", -719}}),
      label("monthly", {{"source", "monthly_follows"}, {"timezone_offset_min", -719}}),
  });
  auto written = engine_->store().with_write_transaction([](store::Connection& c) {
    return c.execute_batch("UPDATE overlays SET widgets = replace(widgets, '-719', '5000')");
  });
  ASSERT_TRUE(written) << store::to_text(written.error());
  const auto frame = labels_after(follow("f1"));
  ASSERT_FALSE(frame.is_null());
  const auto& labels = frame["data"]["labels"];
  EXPECT_EQ(labels["follower"], "Viewer u1 followed!");
  EXPECT_EQ(labels["count"], "1");
  EXPECT_EQ(labels["monthly"], "") << "not a value the session keeps";
}

// The label gives no threshold, so the 3 in the view is the default, and three follows just reach
// it.
TEST_F(StreamLabelsTest, ARunningComboTrainShowsItsView) {
  add_overlay({label("train", {{"source", "combo_train"}, {"template", "Lv.{level} with {events}"}})});
  json::Value frame;
  for (int k = 0; k < 3; ++k) {
    auto e = follow("f" + std::to_string(k));
    // A different viewer each time, which is what brings "contributors" to 3.
    std::get<core::EventKind::Follow>(e.kind).actor = viewer("u" + std::to_string(k));
    // All at the same moment, so the time between the follows plays no part.
    e.occurred_at = kStart;
    frame = labels_after(std::move(e));
  }
  ASSERT_FALSE(frame.is_null());
  EXPECT_EQ(frame["data"]["labels"]["train"], "Lv.1 with 3");
  const auto& view = frame["data"]["label_trains"]["train"];
  EXPECT_EQ(view["active"], true);
  EXPECT_EQ(view["events"], 3);
  EXPECT_EQ(view["contributors"], 3);
  EXPECT_EQ(view["threshold"], 3);
}

// Ravi's smaller tip replaces Asha's, as the latest counts and not the largest. Undoing it leaves
// no remembered tip, so record_label_event reads the log, where Asha's is now the newest.
TEST_F(StreamLabelsTest, AReversalOfTheLatestTipShowsTheOneTheLogStillHolds) {
  add_overlay({label("tip", {{"source", "latest_tip"}})});
  labels_after(tip_of("Asha", 500, "t-asha"));
  EXPECT_EQ(labels_after(tip_of("Ravi", 300, "t-ravi"))["data"]["labels"]["tip"], "Ravi $3");
  // After a restart the labels know only the newest tip, read from the log.
  restart();
  EXPECT_EQ(labels_after(reversal_of("t-ravi"))["data"]["labels"]["tip"], "Asha $5");
  // With both tips undone the log has none to give, and the label goes empty instead of keeping
  // the old name.
  EXPECT_EQ(labels_after(reversal_of("t-asha"))["data"]["labels"]["tip"], "");
}

TEST_F(StreamLabelsTest, AllSourcesAtOnceShowNothingUntilSomethingIsNotZero) {
  // Before any event the counts are all "0", which current_label_texts turns into an empty map.
  EXPECT_TRUE(run(current_label_texts(*engine_, 0)).empty());
  handled(follow("f1"));
  const auto texts = run(current_label_texts(*engine_, 900));
  EXPECT_EQ(texts.at("session_follows"), "1");
  EXPECT_EQ(texts.at("alltime_follows"), "1");
  EXPECT_EQ(texts.at("monthly_follows"), "1") << "+900 is read as +840, whose month holds the follow";
  // Once one source isn't zero, the zeros are listed as well.
  EXPECT_EQ(texts.at("session_bits"), "0");
  // Sources with an empty text are still left out: no tip has come, and one follow doesn't start a
  // train.
  EXPECT_FALSE(texts.contains("latest_tip"));
  EXPECT_FALSE(texts.contains("hype_train"));
}

}  // namespace
}  // namespace corvalith::engine::pipeline_testing
