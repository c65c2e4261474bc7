/*
 * Runs the overlay operations against a test engine and holds three things against each other:
 * what a call returns, what the store has afterwards and which frames went out on the bus. The
 * fixture subscribes to overlay frames before each test body, and sent() drains that one
 * subscription, so a check on frames covers everything since the last drain. Refusals are compared
 * by their exact text, so a reworded message fails here as well.
 */
#include "engine/designs/overlay_changes.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine {
namespace {

// One subscription serves the whole test. Frames pile up in it until sent() reads them, and a
// frame read once doesn't come back in a later call.
class OverlayChanges : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Joined before the test body runs, so no change a test makes can come ahead of the
    // subscription.
    frames_ = engine_->bus().subscribe_overlay();
  }
  // Makes an overlay for a test to start from. A refusal is recorded with its text but the test
  // goes on with an empty overlay, since gtest's ASSERT macros can't be used in a function that
  // returns a value.
  core::Overlay make(NewOverlay request) {
    auto made = run(create_overlay(engine_->store_handle(), std::move(request)));
    EXPECT_TRUE(made) << (made ? "" : to_text(made.error()));
    return made ? *made : core::Overlay{};
  }
  // An edit that changes nothing, for a test to alter one member of. The casts are there because
  // braces refuse a signed size for an unsigned member.
  static OverlayEdit edit_of(const core::Overlay& o) {
    return OverlayEdit{o.name, static_cast<std::uint32_t>(o.width), static_cast<std::uint32_t>(o.height), o.widgets};
  }
  // The frames sent since the last call: a marker is sent and read up to.
  std::vector<OverlayFrame> sent() {
    // The marker goes out last, so everything sent earlier is read before it. With nothing else
    // sent it is the first frame read and the result is empty, where the loop would otherwise have
    // no frame to stop at.
    engine_->bus().send_overlay(build_overlay_frame(overlay_target::All{}, 0, "marker", json::Value::object()));
    std::vector<OverlayFrame> out;
    for (;;) {
      auto got = run(frames_.recv());
      // The receive is checked first, as a failed one holds no frame to look at; it ends the loop
      // too.
      if (!got || (*got)->type == "marker") return out;
      out.push_back(**got);
    }
  }
  OverlayReceiver frames_;
};

TEST_F(OverlayChanges, MakingChecksTheSizeAndTheCopySourceAndTellsNobody) {
  struct Case {
    NewOverlay request;
    std::string refusal;
  };
  // The second case also names a source that doesn't exist and still gets the size message, so the
  // size is judged first. 319 is one below the least width and 4321 one above the greatest height,
  // each beside a side that is allowed. The last name is blanks only and counts as empty.
  const Case cases[] = {
      {{"A", {}, 1280, {}, {}}, "width and height go together: send both, or neither for 1920 × 1080."},
      {{"A", {}, {}, 720, "x"}, "width and height go together: send both, or neither for 1920 × 1080."},
      {{"A", {}, 319, 180, {}}, "the canvas must be between 320×180 and 7680×4320"},
      {{"A", {}, 7680, 4321, {}}, "the canvas must be between 320×180 and 7680×4320"},
      {{"A", {}, {}, {}, "missing"}, "The overlay to copy doesn't exist."},
      {{"   ", {}, {}, {}, {}}, "the name can't be empty or longer than 60 characters"},
  };
  for (const auto& c : cases) {
    auto made = run(create_overlay(engine_->store_handle(), c.request));
    ASSERT_FALSE(made) << c.refusal;
    EXPECT_EQ(to_text(made.error()), c.refusal);
  }
  EXPECT_TRUE(store::list_overlays(engine_->store())->empty()) << "nothing stored on a refusal";

  const core::Overlay starter = make({"  Main  ", {}, {}, {}, {}});
  EXPECT_EQ(starter.name, "Main");
  EXPECT_EQ(starter.width, 1920);
  EXPECT_EQ(starter.widgets.size(), 3u);
  // 640 × 360 is a third of 1920 × 1080 on both sides, so the widgets keep their proportions but
  // must get narrower.
  const core::Overlay small = make({"Small", {}, 640, 360, {}});
  EXPECT_EQ(small.height, 360);
  // A differing count ends the test here, before the first widgets of both are read.
  ASSERT_EQ(small.widgets.size(), starter.widgets.size());
  EXPECT_LT(small.widgets[0].w, starter.widgets[0].w) << "the preset's widgets scaled down to the size";
  EXPECT_TRUE(make({"Blank", core::OverlayPreset::Blank, {}, {}, {}}).widgets.empty());

  const core::Overlay copy = make({"Copy", core::OverlayPreset::Blank, {}, {}, small.id});
  EXPECT_EQ(copy.name, "Copy");
  EXPECT_NE(copy.id, small.id);
  // The size comes from the source as well: 640, not the 1920 used when no size is given.
  EXPECT_EQ(copy.width, 640);
  EXPECT_EQ(copy.widgets.size(), small.widgets.size()) << "the preset plays no part in a copy";
  // Nothing was drained before this, so it covers the refused requests as well as the overlays
  // that were made.
  EXPECT_TRUE(sent().empty());
}

// An edit is checked before anything is stored; a stored edit sends the
// overlay's pages "config" without the token, and nothing else.
TEST_F(OverlayChanges, AnEditIsCheckedThenStoredAndSentAsConfig) {
  const core::Overlay made = make({"Main", core::OverlayPreset::AlertsOnly, {}, {}, {}});
  OverlayEdit outside = edit_of(made);
  // The canvas is 1920 wide, which leaves 20 to the right of 1900; a wider widget reaches past the
  // edge.
  outside.widgets[0].x = 1900;
  auto refused = run(update_overlay(*engine_, made.id, outside));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<EngineError::Invalid>());
  EXPECT_EQ(to_text(refused.error()), "widget '" + made.widgets[0].id + "' is outside the canvas or has no size");
  // Read from the store again, since the refusal itself says nothing about what was kept.
  EXPECT_EQ(store::get_overlay(engine_->store(), made.id)->widgets, made.widgets);
  EXPECT_TRUE(sent().empty());

  // The edit is a valid one, so only the id can be the reason for the refusal.
  auto missing = run(update_overlay(*engine_, "nope", edit_of(made)));
  ASSERT_FALSE(missing);
  EXPECT_EQ(to_text(missing.error()), "overlay not found");

  // The widgets go along with the old size, so none can fall outside the smaller canvas.
  auto edited = run(update_overlay(*engine_, made.id, OverlayEdit{"Moved", 1280, 720, {}}));
  ASSERT_TRUE(edited) << to_text(edited.error());
  EXPECT_EQ(edited->token, made.token) << "an edit keeps the address";
  EXPECT_EQ(edited->width, 1280);
  // The last drain was before the edit of "nope", so a single frame here also shows that the
  // failed edit sent nothing.
  const auto frames = sent();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].target, OverlayTarget(overlay_target::Overlay{made.id}));
  EXPECT_EQ(frames[0].type, "config");
  const auto config = json::parse_value(*frames[0].frame).value();
  EXPECT_EQ(config["type"], "config");
  EXPECT_EQ(config["seq"], frames[0].seq);
  EXPECT_EQ(config["data"]["name"], "Moved");
  EXPECT_EQ(config["data"]["width"], 1280);
  EXPECT_FALSE(config["data"].contains("token"));
}

// A built-in design is followed only while size and widgets stay as they
// are, and its mark can't be hidden.
TEST_F(OverlayChanges, AnEditKeepsFollowingAndTheBrandMark) {
  // Stored directly, because a NewOverlay has no member for a design link.
  core::Overlay o;
  o.name = "Themed";
  o.width = 1920;
  o.height = 1080;
  core::Widget brand;
  brand.id = "mark";
  brand.kind = core::WidgetKind::Layer;
  brand.w = 100;
  brand.h = 40;
  brand.config = json::Value::object();
  brand.config["type"] = "brand";
  o.widgets = {brand};
  // Both flags start as true, so a follows found false further down was turned off by an edit.
  o.design = core::DesignRef{"d1", "main", true, true};
  auto stored = store::insert_overlay(engine_->store(), o);
  ASSERT_TRUE(stored) << store::to_text(stored.error());

  OverlayEdit renamed = edit_of(*stored);
  renamed.name = "Renamed";
  auto kept = run(update_overlay(*engine_, stored->id, renamed));
  ASSERT_TRUE(kept) << to_text(kept.error());
  EXPECT_TRUE(kept->design->follows) << "a new name alone keeps following";

  // Differs from the stored overlay in the hidden flag alone, so nothing else can cause the
  // refusal.
  OverlayEdit hidden = renamed;
  hidden.widgets[0].hidden = true;
  auto refused = run(update_overlay(*engine_, stored->id, hidden));
  ASSERT_FALSE(refused);
  const auto* record = refused.error().as<EngineError::Record>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->record.kind, ErrorKind::Conflict);
  EXPECT_EQ(record->record.code, "branding");

  // Built from the renamed edit again, as the refused one stored nothing. Moving the mark is
  // allowed, but it ends the following.
  OverlayEdit moved = renamed;
  moved.widgets[0].x = 1;
  auto shifted = run(update_overlay(*engine_, stored->id, moved));
  ASSERT_TRUE(shifted);
  EXPECT_FALSE(shifted->design->follows);
}

// The new address and the delete use an overlay each, so a frame's target tells which call sent
// it.
TEST_F(OverlayChanges, ADeleteAndANewAddressRevokeTheOpenPages) {
  const core::Overlay first = make({"First", {}, {}, {}, {}});
  const core::Overlay second = make({"Second", {}, {}, {}, {}});

  auto rotated = run(rotate_overlay_url(*engine_, first.id));
  ASSERT_TRUE(rotated);
  EXPECT_NE(rotated->token, first.token);
  // An unknown token is a success that holds nothing, not an error.
  EXPECT_EQ(run(overlay_by_token(engine_->store_handle(), first.token)).value(), std::nullopt);
  EXPECT_EQ(run(overlay_by_token(engine_->store_handle(), rotated->token)).value()->id, first.id);
  ASSERT_TRUE(run(delete_overlay(*engine_, second.id)));
  auto again = run(delete_overlay(*engine_, second.id));
  ASSERT_FALSE(again);
  EXPECT_EQ(to_text(again.error()), "overlay not found");

  const auto frames = sent();
  // Three calls changed or tried to change an overlay, but the second delete failed and sent no
  // frame.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].target, OverlayTarget(overlay_target::Overlay{first.id}));
  EXPECT_EQ(frames[1].target, OverlayTarget(overlay_target::Overlay{second.id}));
  for (const auto& f : frames) {
    EXPECT_EQ(f.type, "revoked");
    // The whole text is compared, so a new key or another key order fails. The seq is 0 because a
    // revoked frame takes no number from the bus.
    EXPECT_EQ(*f.frame, R"({"data":{},"seq":0,"type":"revoked","v":1})");
  }
}

}  // namespace
}  // namespace corvalith::engine
