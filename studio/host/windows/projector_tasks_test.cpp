// The projector list on the window's thread, with windows that only count
// themselves: what each window is asked to show, the numbers, the saved list, one
// projector per display, the windows' options after a settings change, and the
// windows brought back on the new engine after a change of the picture size.
#include "studio/host/windows/projector_tasks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/bridge/solo_scenes.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// One colour source, "Blue", inside the scene "Main", and an empty scene "Other". Blue is 32x18
// while the fixture's canvas is 64x36, so a projector at the source's own size can be told from
// one at the canvas's.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":32,"height":18}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Blue","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Other","settings":{"id_counter":0,"items":[]}}]})";

// What one window was asked to show, copied out of its ProjectorShow.
struct Shown {
  std::optional<std::string> scene;
  std::string title;
  std::uint32_t width = 0, height = 0;
  std::optional<std::uint32_t> screen;
  bool on_top = false, hide_cursor = false;
  // A bare pointer that keeps no engine alive; the tests compare it and don't follow it.
  const ziroraraz::MediaEngine* engine = nullptr;
  std::shared_ptr<MultiviewView> multiview;
};

// Every window opened, and how many are still open.
struct Windows {
  // Grows with each window made and isn't cut back, so a window that is brought back appears as a
  // further entry. The count that falls on a close is live.
  std::vector<Shown> opened;
  int live = 0;
  // While set, the opener fails with this text and records nothing.
  std::optional<std::string> refuse;
  // The last values handed to any window; with several open they don't tell which one got them.
  bool last_on_top = false, last_hide_cursor = false;
};

// Its lifetime is the measure: live rises when it is made and falls when it is destroyed, so a
// test sees a projector close at the moment its owner lets go. The show's closed callback isn't
// kept, so a test of the user's own close calls drop_projector itself.
class CountedWindow final : public ProjectorWindow {
 public:
  explicit CountedWindow(std::shared_ptr<Windows> w) : w_(std::move(w)) { ++w_->live; }
  ~CountedWindow() override { --w_->live; }
  void set_on_top(bool on_top) override { w_->last_on_top = on_top; }
  void set_hide_cursor(bool hide) override { w_->last_hide_cursor = hide; }

 private:
  std::shared_ptr<Windows> w_;
};

// Builds an open Studio by hand, with a stage made from kCollection, default settings and an
// opener that records instead of drawing. The test of reopening at the start uses only the folder
// and the context and lets open_studio fill a state of its own.
class ProjectorTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.stage = testing::stage_of(kCollection, Canvas{64, 36, 30});
    state_.settings = studio_settings_default();
    // Without this nothing is written to the projectors file, and the tests of the saved list
    // would have nothing to read.
    state_.settings->projector_restore = true;
    context_.data_folder = data_.path();
    context_.open_projector_window =
        [w = windows_](ProjectorShow show) -> std::expected<std::unique_ptr<ProjectorWindow>, std::string> {
      // Checked before anything is recorded, so a refused window appears neither in opened nor in
      // live.
      if (w->refuse) return std::unexpected(*w->refuse);
      w->opened.push_back({show.scene, show.title, show.canvas_width, show.canvas_height, show.screen, show.on_top,
                           show.hide_cursor, show.engine.get(), show.multiview});
      return std::make_unique<CountedWindow>(w);
    };
  }
  // Doesn't save the list; tests of the saved file go through open_projector_task.
  std::expected<std::uint64_t, std::string> open(ProjectorReq request) {
    return open_projector_now(state_, context_, request);
  }
  // Waits for pending saves before it reads. A file that doesn't exist gives "(none)", which keeps
  // "nothing was written" apart from a saved empty list, "[]".
  std::string saved() {
    EXPECT_TRUE(store::wait_for_saves(5s));
    const auto path = projectors_path(data_.path());
    return std::filesystem::exists(path) ? store::testing::read_all(path) : "(none)";
  }

  store::testing::TempFolder data_;
  StudioState state_;
  StudioContext context_;
  // Shared with the opener and each window, so a window destroyed late still has a count to lower.
  std::shared_ptr<Windows> windows_ = std::make_shared<Windows>();
};

TEST_F(ProjectorTasks, EachRequestShowsItsPictureUnderItsTitleAndCountsUp) {
  ASSERT_EQ(open({.what = "program"}), 1U);
  ASSERT_EQ(open({.what = "source", .name = "Other", .screen = 0, .on_top = true}), 2U);
  ASSERT_EQ(windows_->opened.size(), 2U);
  // This reference and the next hold only until another window is recorded, because opened may
  // then move its entries; both are last read before that.
  const auto& program = windows_->opened[0];
  EXPECT_EQ(program.title, "Projector: what's on air");
  EXPECT_EQ(program.scene, std::nullopt);
  EXPECT_EQ(program.width, 64U);
  EXPECT_EQ(program.height, 36U);
  EXPECT_FALSE(program.on_top);
  const auto& scene = windows_->opened[1];
  EXPECT_EQ(scene.title, "Projector: Other");
  EXPECT_EQ(scene.scene, "Other");
  EXPECT_EQ(scene.screen, 0U);
  EXPECT_TRUE(scene.on_top);
  EXPECT_EQ(program.engine, scene.engine);
  EXPECT_NE(program.engine, nullptr);

  struct Refusal {
    ProjectorReq request;
    std::string says;
  };
  const Refusal refusals[] = {
      {{.what = "source", .name = "Nowhere"}, "There's no source called \"Nowhere\"."},
  };
  // The unknown name is refused before a number is taken, so the next projector is 3 and not 4.
  for (const auto& r : refusals) EXPECT_EQ(open(r.request), std::unexpected(r.says)) << r.says;
  // A source that isn't a scene is shown by itself, at its own picture's size.
  ASSERT_EQ(open({.what = "source", .name = "Blue"}), 3U);
  const auto& alone = windows_->opened.back();
  EXPECT_EQ(alone.title, "Projector: Blue");
  EXPECT_EQ(alone.scene, solo_scene_name("Blue"));
  EXPECT_EQ(alone.width, 32U);
  EXPECT_EQ(alone.height, 18U);
  auto engine = running_engine(*state_.stage);
  ASSERT_TRUE(engine);
  // The name in the show isn't enough: the engine itself must have the solo scene, or the window
  // would have nothing to draw.
  const auto scenes = (*engine)->scene_names();
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), solo_scene_name("Blue")), scenes.end());
  // Now the request is good and the window fails. The three projectors already open must stay
  // listed and alive.
  windows_->refuse = "The projector's window couldn't be made.";
  EXPECT_EQ(open({.what = "program"}), std::unexpected(std::string("The projector's window couldn't be made.")));
  EXPECT_EQ(state_.projectors.size(), 3U);
  EXPECT_EQ(windows_->live, 3);

  // A state with no stage, though the context is complete.
  StudioState closed;
  EXPECT_EQ(open_projector_now(closed, context_, {.what = "program"}),
            std::unexpected(std::string("Start the Studio first.")));
}

TEST_F(ProjectorTasks, TheSavedListFollowsOpensAndClosesAndLeavesOneSourceOut) {
  auto first = open_projector_task(state_, context_, {.what = "program", .screen = 0});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(testing::text_of(*first), R"({"id":1})");
  ASSERT_TRUE(open_projector_task(state_, context_, {.what = "source", .name = "Main"}));
  // Two projectors are open but one is saved: the entry for "Main" shows a single source and is
  // left out of the file.
  EXPECT_EQ(saved(), R"([
  {
    "what": "program",
    "name": null,
    "screen": 0,
    "on_top": false
  }
])");
  // A refusal writes nothing.
  const auto before = saved();
  ASSERT_FALSE(open_projector_task(state_, context_, {.what = "source", .name = "Nowhere"}));
  EXPECT_EQ(saved(), before);

  // The user's close of one: it goes and the list is written without it; an id
  // no longer listed changes nothing.
  drop_projector(state_, 1, data_.path());
  EXPECT_EQ(windows_->live, 1);
  // Projector 2 is still open, yet the file is empty, since a single source isn't saved.
  EXPECT_EQ(saved(), "[]");
  // Number 1 has already gone, so this call returns before it touches the list or the file.
  drop_projector(state_, 1, data_.path());
  EXPECT_EQ(state_.projectors.size(), 1U);

  close_projectors_task(state_, data_.path());
  EXPECT_EQ(windows_->live, 0);
  EXPECT_EQ(saved(), "[]");

  // Without the restore setting nothing is written at all.
  std::filesystem::remove(projectors_path(data_.path()));
  // The file was removed just before, so "(none)" at the end shows that neither the open nor the
  // close wrote it again.
  state_.settings->projector_restore = false;
  ASSERT_TRUE(open_projector_task(state_, context_, {.what = "program"}));
  close_projectors_task(state_, data_.path());
  EXPECT_EQ(saved(), "(none)");
}

TEST_F(ProjectorTasks, OnePerDisplayReplacesTheOtherOnItsDisplayOnly) {
  state_.settings->projector_one_per_screen = true;
  ASSERT_TRUE(open({.what = "program", .screen = 1}));
  ASSERT_TRUE(open({.what = "program"}));
  ASSERT_TRUE(open({.what = "source", .name = "Other", .screen = 0}));
  // Shares display 1 with projector 1 and so replaces it. Projector 2 is windowed and has no
  // display, and 3 is on display 0, so 2 and 3 stay and the new one, 4, goes last.
  ASSERT_TRUE(open({.what = "source", .name = "Main", .screen = 1}));
  std::vector<std::uint64_t> ids;
  for (const auto& p : state_.projectors) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 3, 4}));
  EXPECT_EQ(windows_->live, 3);
}

TEST_F(ProjectorTasks, SettingsReachTheWindowsAndAPictureChangeBringsThemBackOnTheNewEngine) {
  ASSERT_TRUE(open({.what = "program"}));
  ASSERT_TRUE(open({.what = "source", .name = "Other"}));
  ASSERT_TRUE(open({.what = "source", .name = "Blue"}));
  state_.settings->projector_on_top = true;
  state_.settings->projector_hide_cursor = true;
  // The fields above were changed directly; this call is what hands them to the windows already
  // open.
  refresh_projector_windows(state_);
  EXPECT_TRUE(windows_->last_on_top);
  EXPECT_TRUE(windows_->last_hide_cursor);

  const auto* old_engine = windows_->opened[0].engine;
  ASSERT_TRUE(apply_canvas_change(state_, Canvas{128, 72, 30}, engine_rates_of(*state_.settings)));
  // Three windows from the opens and the same three made again give 6 records, while live stays at
  // 3 because the old ones were closed.
  ASSERT_EQ(windows_->opened.size(), 6U);
  EXPECT_EQ(windows_->live, 3);
  // Records 3 to 5 are the reopened windows, in the order of records 0 to 2.
  const auto& again = windows_->opened[3];
  EXPECT_EQ(again.title, "Projector: what's on air");
  EXPECT_EQ(again.width, 128U);
  EXPECT_EQ(again.height, 72U);
  // The request didn't ask to be on top, so this value can only come from the settings.
  EXPECT_TRUE(again.on_top) << "the settings' options are kept";
  EXPECT_NE(again.engine, old_engine);
  EXPECT_EQ(windows_->opened[4].scene, "Other");
  // The source shown alone gets its scene again in the new engine, at its own size.
  const auto& alone = windows_->opened[5];
  EXPECT_EQ(alone.scene, solo_scene_name("Blue"));
  // Still 32x18: the canvas doubled from 64x36 to 128x72, but the source's own picture did not
  // change.
  EXPECT_EQ(alone.width, 32U);
  EXPECT_EQ(alone.height, 18U);
  auto engine = running_engine(*state_.stage);
  ASSERT_TRUE(engine);
  // The window must be on the engine the stage runs now, not merely on a different one from
  // before.
  EXPECT_EQ(engine->get(), alone.engine);
  const auto scenes = (*engine)->scene_names();
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), solo_scene_name("Blue")), scenes.end());
  // A close callback finds its projector by number, so a reopened one has to keep the number it
  // had.
  std::vector<std::uint64_t> ids;
  for (const auto& p : state_.projectors) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 3})) << "the numbers stay";

  // The Studio's close takes every window with it and keeps the saved list.
  const auto before = saved();
  (void)close_studio(state_, context_, false);
  EXPECT_EQ(windows_->live, 0);
  EXPECT_TRUE(state_.projectors.empty());
  // The close empties the list in memory without writing it; a saved empty list would leave the
  // next start nothing to reopen.
  EXPECT_EQ(saved(), before);
}

// The multiview's window gets the Studio's scenes and the settings' options; a
// change of the settings redraws it only when they changed, and a new picture size
// reaches it when it comes back on the new engine.
TEST_F(ProjectorTasks, AMultiviewFollowsTheSettingsAndThePictureSize) {
  // Set before the open, so the multiview's first state already carries it without a refresh.
  state_.settings->multiview_labels = false;
  ASSERT_EQ(open({.what = "multiview"}), 1U);
  ASSERT_EQ(windows_->opened.size(), 1U);
  const auto& shown = windows_->opened[0];
  EXPECT_EQ(shown.title, "Multiview");
  EXPECT_EQ(shown.scene, std::nullopt);
  ASSERT_TRUE(shown.multiview);
  // Refers to the shared view and not to the record, so it stays valid when opened grows and when
  // the window is replaced.
  auto& mv = *shown.multiview;
  EXPECT_EQ(mv.state.scenes, (std::vector<std::string>{"Main", "Other"}));
  EXPECT_EQ(mv.state.preview, std::nullopt);
  EXPECT_EQ(std::pair(mv.state.canvas_width, mv.state.canvas_height), std::pair(64U, 36U));
  EXPECT_FALSE(mv.state.labels);
  int drawn = 0;
  std::size_t tiles = 0;
  // Counts the redraws and notes how many tiles the latest one had.
  mv.draw = [&](MultiviewPicture p) {
    ++drawn;
    tiles = p.tiles.size();
  };

  refresh_projector_windows(state_);
  EXPECT_EQ(drawn, 0) << "nothing changed";
  state_.settings->multiview_layout = "scenes_only";
  refresh_projector_windows(state_);
  EXPECT_EQ(drawn, 1);
  // One tile each for "Main" and "Other".
  EXPECT_EQ(tiles, 2U) << "the scenes alone, without the program";
  // The state holds the layout as a number; "scenes_only" becomes 4.
  EXPECT_EQ(mv.state.layout, 4);

  ASSERT_TRUE(apply_canvas_change(state_, Canvas{128, 72, 30}, engine_rates_of(*state_.settings)));
  ASSERT_EQ(windows_->opened.size(), 2U);
  EXPECT_EQ(windows_->opened[1].multiview, windows_->opened[0].multiview) << "the same multiview comes back";
  // Read through the same mv as before: the new size was written into the existing view.
  EXPECT_EQ(std::pair(mv.state.canvas_width, mv.state.canvas_height), std::pair(128U, 72U));
  // The callback refers to this test's locals, while the fixture's state still holds the view
  // after the body ends, so it is cleared here.
  mv.draw = {};
}

TEST_F(ProjectorTasks, AStudioThatKeepsProjectorsReopensTheSavedOnesWhenItOpens) {
  const auto profile = store::studio_file_path(data_.path(), store::LibraryKind::Profiles, "untitled");
  std::filesystem::create_directories(profile.parent_path());
  store::testing::write_plain(profile, R"({"width":64,"height":36,"projector_restore":true})");
  // A source's projector is never reopened.
  store::testing::write_plain(projectors_path(data_.path()), R"([
    {"what":"program","name":null,"screen":null,"on_top":true},
    {"what":"source","name":"Main","screen":null,"on_top":false},
    {"what":"multiview","name":null,"screen":null,"on_top":false}])");
  // Starts empty, so its settings and projectors must come from the files written above.
  StudioState fresh;
  ASSERT_TRUE(open_studio(fresh, context_, {.load = false}));
  // Three entries are saved and two windows open, because the one for "Main" is passed over.
  ASSERT_EQ(windows_->opened.size(), 2U);
  EXPECT_EQ(windows_->opened[0].title, "Projector: what's on air");
  // Comes from the saved entry; the profile doesn't set the option.
  EXPECT_TRUE(windows_->opened[0].on_top);
  EXPECT_EQ(windows_->opened[1].title, "Multiview");
  ASSERT_EQ(fresh.projectors.size(), 2U);
  // The file holds no numbers, so a new state counts from 1 again.
  EXPECT_EQ(fresh.projectors[0].id, 1U);
  (void)close_studio(fresh, context_, false);

  // Without the setting the file isn't read.
  store::testing::write_plain(profile, R"({"width":64,"height":36})");
  StudioState without;
  ASSERT_TRUE(open_studio(without, context_, {.load = false}));
  // Still the two windows of the first opening; this one added none.
  EXPECT_EQ(windows_->opened.size(), 2U);
  (void)close_studio(without, context_, false);
}

}  // namespace
}  // namespace corvalith::studio
