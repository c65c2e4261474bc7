/*
 * Runs the view tasks against a fake desktop and checks both the Studio state and what the desktop
 * was asked to do. FakeDesktop builds a layer of callbacks that count calls and hand out FakeView
 * windows, and all of them write into one shared Seen record. The tests set the fake's window,
 * scale, drag or refusals, make a request, then read the record. Later tests also run ticks and
 * scene edits to see what an attached view shows, and the last one checks colour conversion by
 * itself.
 */
#include "studio/host/windows/view_tasks.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studio/host/changes/scene_edit_task.hpp"
#include "studio/host/outputs/studio_tick.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// What the fake desktop saw: lookups, polls, notices, windows and their places.
struct Seen {
  int lookups = 0;
  int polls = 0;
  int notices = 0;
  int syncs = 0;
  std::vector<ViewKind> opened;
  // Every place call is appended, so a test can compare successive positions and not just the
  // last.
  std::map<ViewKind, std::vector<ViewPixels>> places;
  std::map<ViewKind, std::string> cursors;
  int closed = 0;
};

// Shares ownership of the record, so a view destroyed after the desktop can still count its own
// closing.
class FakeView final : public ViewWindow {
 public:
  FakeView(std::shared_ptr<Seen> seen, ViewKind kind) : seen_(std::move(seen)), kind_(kind) {}
  ~FakeView() override { ++seen_->closed; }
  // The kind is added to a base number, which gives each kind its own key.
  [[nodiscard]] ziroraraz::ViewKey key() const override { return 900U + static_cast<unsigned>(kind_); }
  void place(const ViewPixels& at) override { seen_->places[kind_].push_back(at); }
  void set_cursor(std::string_view name) override { seen_->cursors[kind_] = std::string(name); }

 private:
  std::shared_ptr<Seen> seen_;
  ViewKind kind_;
};

// The callbacks capture this object by pointer, so it must outlive the layers it makes. They read
// its fields at call time, so a test can change the window, scale or drag after building the
// layer.
struct FakeDesktop {
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  bool window = true;
  std::optional<double> scale = 2.0;
  DragState drag;
  std::map<ViewKind, std::string> refusals;

  ViewWindowLayer layer() {
    ViewWindowLayer l;
    l.main_window_open = [this] {
      ++seen->lookups;
      return window;
    };
    l.scale_factor = [this] { return scale; };
    l.open = [this](ViewOpen asked) -> std::expected<std::unique_ptr<ViewWindow>, std::string> {
      // A refused kind returns before it is recorded, so the opened list holds only windows that
      // were really built.
      if (auto refused = refusals.find(asked.kind); refused != refusals.end()) return std::unexpected(refused->second);
      seen->opened.push_back(asked.kind);
      return std::make_unique<FakeView>(seen, asked.kind);
    };
    l.sync = [this] { ++seen->syncs; };
    l.poll_drag = [this] {
      ++seen->polls;
      return drag;
    };
    l.announce_drag = [this](const DragState&) { ++seen->notices; };
    return l;
  }
};

PreviewRect rect(double x, double y, double w, double h) {
  PreviewRect r;
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  return r;
}

class ViewTasksTest : public ::testing::Test {
 protected:
  // Views are dropped before the stage, while the fixture's desktop still exists.
  void TearDown() override {
    state.views = {};
    state.stage.reset();
  }
  // Studio Mode on ("Other" in the preview) and the vertical picture on.
  void open_studio() {
    state.stage = testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main",
      "corvalith":{"studio_mode":"Other","vertical":{"on":true,"current_scene":"Tall"}},
      "sources":[{"id":"scene","versioned_id":"scene","name":"Main","settings":{"items":[]}},
                 {"id":"scene","versioned_id":"scene","name":"Other","settings":{"items":[]}}]})",
                                    Canvas{64, 36, 30});
  }
  StudioState state;
  FakeDesktop desktop;
};

TEST_F(ViewTasksTest, AnAbsentPlacementOnlyForgetsAndAsksNothing) {
  // Set directly in the state, so the test can show that the absent rectangle clears it without
  // any window having been built.
  state.views.preview.placement = rect(0, 0, 10, 10);
  const auto layer = desktop.layer();
  EXPECT_TRUE(attach_view_task(state, layer, ViewKind::Preview, std::nullopt));
  EXPECT_FALSE(state.views.preview.placement);
  EXPECT_TRUE(place_views_now(state, layer, std::nullopt, std::nullopt, std::nullopt));
  // Closing the window changes nothing here: no rectangle is given, so the window is not even
  // looked up.
  desktop.window = false;
  EXPECT_TRUE(place_views_now(state, layer, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(desktop.seen->lookups, 0);
  EXPECT_EQ(desktop.seen->polls, 0);
  EXPECT_EQ(desktop.seen->notices, 0);
}

// Without the window nothing is kept or built; a placement made before the
// Studio opens is kept and built when the page asks again after the open.
TEST_F(ViewTasksTest, NoWindowRefusesAndAClosedStudioKeepsThePlacement) {
  auto layer = desktop.layer();
  desktop.window = false;
  // The window check comes before attach_view_now, so the refusal leaves no trace in the state.
  EXPECT_EQ(attach_view_task(state, layer, ViewKind::Program, rect(0, 0, 10, 10)).error(),
            "The Corvalith window isn't open.");
  EXPECT_EQ(place_views_now(state, layer, rect(0, 0, 10, 10), std::nullopt, std::nullopt).error(),
            "The Corvalith window isn't open.");
  EXPECT_FALSE(state.views.preview.placement);
  desktop.window = true;
  // Here the window is open but there is no stage. The attach fails, yet the placement is stored
  // first, which is what lets a later request build the view.
  EXPECT_EQ(attach_view_task(state, layer, ViewKind::Preview, rect(0, 0, 10, 10)).error(), "Start the Studio first.");
  EXPECT_TRUE(state.views.preview.placement);
  EXPECT_TRUE(desktop.seen->opened.empty());
}

TEST_F(ViewTasksTest, PlacingAllAttachesEveryViewAndAnswersThePreviewsFailure) {
  open_studio();
  // Two views fail with different texts, on either side of one that works. This shows that the
  // first failure doesn't stop the others and that the later one doesn't replace it.
  desktop.refusals = {{ViewKind::Preview, "the preview broke"}, {ViewKind::Vertical, "the vertical broke"}};
  desktop.scale = std::nullopt;  // unreadable: 1.0
  const auto layer = desktop.layer();
  EXPECT_EQ(place_views_now(state, layer, rect(1, 2, 30, 20), rect(40, 2, 30, 20), rect(80, 2, 10, 20)).error(),
            "the preview broke");
  EXPECT_EQ(desktop.seen->opened, std::vector<ViewKind>{ViewKind::Program});
  // The vertical window was refused, but its placement is kept.
  EXPECT_TRUE(state.views.vertical.placement);
  // Three views were placed, yet the window, the drag and the notice are each handled once for the
  // whole request.
  EXPECT_EQ(desktop.seen->lookups, 1);
  EXPECT_EQ(desktop.seen->polls, 1);
  EXPECT_EQ(desktop.seen->notices, 1);
  // One pass for the batch, at the page's own pixels.
  EXPECT_EQ(desktop.seen->syncs, 1);
  ASSERT_EQ(desktop.seen->places[ViewKind::Program].size(), 1u);
  // With the scale at 1.0, the rectangle (40, 2, 30, 20) arrives unchanged.
  EXPECT_EQ(desktop.seen->places[ViewKind::Program][0], (ViewPixels{40, 2, 30, 20, {}, true}));

  // Only the vertical asked: the others close, the vertical is built now.
  desktop.refusals.clear();
  EXPECT_TRUE(place_views_now(state, layer, std::nullopt, std::nullopt, rect(80, 2, 10, 20)));
  EXPECT_FALSE(state.views.program.view);
  EXPECT_FALSE(state.views.program.placement);
  EXPECT_TRUE(state.views.vertical.view);
  // Only the program view had a window to close; the preview was refused earlier, so nothing of it
  // is counted.
  EXPECT_EQ(desktop.seen->closed, 1);
}

TEST_F(ViewTasksTest, AnOpenViewMovesAtTheScaleWithItsHolesAndFadesOut) {
  open_studio();
  const auto layer = desktop.layer();
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Preview, rect(10, 20, 100, 50)));
  auto moved = rect(10, 30, 100, 50);
  // Holes are given in page coordinates, like the view itself, and reach the window relative to
  // the view's corner.
  moved.holes = {{60, 40, 20, 10, 4}};
  moved.opacity = 0.04;
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Preview, moved));
  EXPECT_EQ(desktop.seen->opened.size(), 1u);  // moved, not built again
  const auto& places = desktop.seen->places[ViewKind::Preview];
  ASSERT_EQ(places.size(), 2u);
  // At scale 2 the rectangle (10, 20, 100, 50) becomes (20, 40, 200, 100).
  EXPECT_EQ(places[0], (ViewPixels{20, 40, 200, 100, {}, true}));
  // The hole's corner is (60 - 10) * 2 = 100 and (40 - 30) * 2 = 20. Its size 20 by 10 doubles to
  // 40 by 20, and its last value goes from 4 to 8. Opacity 0.04 leaves the view placed but not
  // shown.
  EXPECT_EQ(places[1], (ViewPixels{20, 60, 200, 100, {{100, 20, 40, 20, 8}}, false}));
  // 0.05 is enough to be shown again, so the cut-off lies above 0.04 and no higher than 0.05.
  moved.opacity = 0.05;
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Preview, moved));
  EXPECT_TRUE(places.back().shown);
}

TEST_F(ViewTasksTest, AReshowBringsViewsBackOnlyFromASingleAttach) {
  open_studio();
  const auto layer = desktop.layer();
  // The polled flag is passed to the attach, so the view is built and placed but stays out of
  // sight.
  desktop.drag.hidden = true;
  ASSERT_TRUE(place_views_now(state, layer, rect(0, 0, 10, 10), std::nullopt, std::nullopt));
  EXPECT_FALSE(desktop.seen->places[ViewKind::Preview].back().shown);
  // The drag is over and asks for a reshow. Placing all views doesn't act on that flag, so the
  // view's own hidden_for_move mark survives and keeps it hidden although drag.hidden is now
  // false.
  desktop.drag = {.hidden = false, .reshow = true};
  ASSERT_TRUE(place_views_now(state, layer, rect(0, 0, 10, 10), std::nullopt, std::nullopt));
  EXPECT_TRUE(state.views.preview.view->hidden_for_move);
  EXPECT_FALSE(desktop.seen->places[ViewKind::Preview].back().shown);
  // A single attach does act on the reshow: it clears the mark, and the last recorded place is a
  // shown one.
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Preview, rect(0, 0, 10, 10)));
  EXPECT_FALSE(state.views.preview.view->hidden_for_move);
  EXPECT_TRUE(desktop.seen->places[ViewKind::Preview].back().shown);
}

// The program view lives only while Studio Mode is on; the cursor reaches the
// open views and nothing else.
TEST_F(ViewTasksTest, TheProgramViewNeedsStudioModeAndTheCursorOnlyOpenViews) {
  // The same kind of stage as open_studio makes, but with no studio_mode entry.
  state.stage = testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main","sources":[
      {"id":"scene","versioned_id":"scene","name":"Main","settings":{"items":[]}}]})",
                                  Canvas{64, 36, 30});
  const auto layer = desktop.layer();
  // No view is open yet, so the cursor has nowhere to go and is not remembered for later.
  set_preview_cursor_now(state, "move");
  EXPECT_TRUE(desktop.seen->cursors.empty());
  // Leaving the program view unbuilt is a success and not an error, so the page gets no failure
  // for asking.
  EXPECT_TRUE(attach_view_task(state, layer, ViewKind::Program, rect(0, 0, 10, 10)));
  EXPECT_FALSE(state.views.program.view);
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Preview, rect(0, 0, 10, 10)));
  set_preview_cursor_now(state, "nwse-resize");
  // The whole map is compared, which also proves that the unbuilt program view received nothing.
  EXPECT_EQ(desktop.seen->cursors, (std::map<ViewKind, std::string>{{ViewKind::Preview, "nwse-resize"}}));
}

// Whatever changed the vertical picture's scene, the next tick has its view draw it;
// a paused view keeps what it shows.
TEST_F(ViewTasksTest, TheTickKeepsTheVerticalViewOnTheVerticalScene) {
  open_studio();
  const auto layer = desktop.layer();
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Vertical, rect(0, 0, 10, 20)));
  ASSERT_TRUE(state.views.vertical.view);
  EXPECT_EQ(state.views.vertical.view->scene, std::optional<std::string>("Tall"));
  // Edits the document directly, past any scene command, so only the tick can bring the change to
  // the view. The write handle ends with the lambda, before the tick runs.
  auto set_vertical_scene = [&](const char* scene) {
    auto doc = state.stage->document.write();
    (**doc)["corvalith"]["vertical"]["current_scene"] = scene;
  };
  set_vertical_scene("Wide");
  studio_tick(state, std::chrono::steady_clock::now());
  EXPECT_EQ(state.views.vertical.view->scene, std::optional<std::string>("Wide"));
  // The document now says "Tall" again, but the paused view must stay on "Wide" through the tick.
  state.views.vertical.view->paused = true;
  set_vertical_scene("Tall");
  studio_tick(state, std::chrono::steady_clock::now());
  EXPECT_EQ(state.views.vertical.view->scene, std::optional<std::string>("Wide"));
}

// What the page picks is drawn over the preview, follows the item when it moves,
// and goes when the pick is in a scene the view doesn't show.
TEST_F(ViewTasksTest, ThePreviewDrawsThePickedItemWhereverItMoves) {
  state.stage = testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main",
      "sources":[{"id":"color_source_v3","name":"Box","settings":{"width":40,"height":20}},
                 {"id":"scene","versioned_id":"scene","name":"Main","settings":{"items":[
                   {"id":7,"name":"Box","pos":{"x":4,"y":6},"scale":{"x":1,"y":1}}]}},
                 {"id":"scene","versioned_id":"scene","name":"Other","settings":{"items":[]}}]})",
                                  Canvas{64, 36, 30});
  const auto layer = desktop.layer();
  ASSERT_TRUE(attach_view_task(state, layer, ViewKind::Preview, rect(0, 0, 64, 36)));
  // This reference is used through all the picks and the tick below, so it relies on the view not
  // being rebuilt in between.
  auto& view = *state.views.preview.view;
  EXPECT_TRUE(view.marks.outlines.empty());
  auto pick = [&](const char* scene, std::optional<std::int64_t> id) {
    ASSERT_TRUE(run_scene_edit(state, command::SelectItems{scene, id, {}, false, true}));
  };
  pick("Main", 7);
  ASSERT_EQ(view.marks.outlines.size(), 1U);
  using Corners = std::array<std::array<float, 2>, 4>;
  // The box is 40 by 20 at (4, 6) with scale 1, so its corners run from (4, 6) to (44, 6), (44,
  // 26) and (4, 26), in canvas units.
  EXPECT_EQ(view.marks.outlines[0].corners, (Corners{{{4, 6}, {44, 6}, {44, 26}, {4, 26}}}));
  EXPECT_TRUE(view.marks.outlines[0].selected);
  EXPECT_EQ(view.marks.guides, std::optional<float>(2.0F));  // the desktop's scale
  {
    // The block ends the write handle before the tick reads the document.
    auto doc = state.stage->document.write();
    for (auto& source : (**doc)["sources"]) {
      if (source["name"] == "Main") source["settings"]["items"][0]["pos"]["x"] = 10;
    }
  }
  studio_tick(state, std::chrono::steady_clock::now());
  // Only x was changed, from 4 to 10, and no new pick was made: the tick alone moves the outline.
  EXPECT_EQ(view.marks.outlines[0].corners[0], (std::array<float, 2>{10, 6}));
  // The preview shows "Main", so a pick in "Other" removes the outline even though the id is the
  // same.
  pick("Other", 7);
  EXPECT_TRUE(view.marks.outlines.empty());
  pick("Main", std::nullopt);
  EXPECT_TRUE(view.marks.outlines.empty());
}

TEST(ViewColourTest, ColoursAreOpaqueWithRedAndBlueSwapped) {
  EXPECT_EQ(view_colour(0x00FF00), 0xFF00FF00U);
  // The red byte 11 and the blue byte 33 trade places around the green 22, and FF goes on top for
  // full opacity. The green-only case above looks the same either way, so this one proves the
  // swap.
  EXPECT_EQ(view_colour(0x112233), 0xFF332211U);
  // One more than 0xFFFFFF no longer fits in 24 bits, so it gives no colour instead of being cut
  // down.
  EXPECT_EQ(view_colour(0x1000000), std::nullopt);
  EXPECT_EQ(view_colour(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace corvalith::studio
