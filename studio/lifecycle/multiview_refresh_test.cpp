/*
 * Tests when a multiview draws and what it shows, by recording each drawing as a short string.
 * Scene edits are made on a stage between refreshes, so a missed or extra drawing shows up as a
 * missing or extra string. A second test holds the drawing back during a drag of the frame, and a
 * third maps settings to options.
 */
#include "studio/lifecycle/multiview_refresh.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/edits/program_scenes.hpp"
#include "studio/edits/scene_list_edits.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// The scenes are empty, so the drawings depend only on their names, their order and Studio Mode.
constexpr std::string_view kCollection = R"({"current_program_scene":"A","current_scene":"A","sources":[
  {"id":"scene","versioned_id":"scene","name":"A","settings":{"id_counter":0,"items":[]}},
  {"id":"scene","versioned_id":"scene","name":"B","settings":{"id_counter":0,"items":[]}},
  {"id":"scene","versioned_id":"scene","name":"C","settings":{"id_counter":0,"items":[]}}]})";

// A projector's multiview whose drawings the test reads: per drawing, each tile's
// scene ("*" for the program) with "+" on a green border.
struct Drawn {
  std::vector<std::string> pictures;
  MultiviewView view;

  Drawn() {
    view.state = {.canvas_width = 1920, .canvas_height = 1080, .window_width = 960, .window_height = 540};
    // The callback holds `this`, so a Drawn must stay where it was made: a copy's view would still
    // write into the first one's pictures.
    view.draw = [this](MultiviewPicture p) {
      std::string s;
      for (const auto& t : p.tiles) s += t.scene.value_or("*") + (t.border == kTileGreen ? "+ " : " ");
      pictures.push_back(s);
    };
  }
};

TEST(MultiviewRefresh, ScenesAndStudioModeAsTheStageHasThemRedrawOnlyOnAChange) {
  auto stage = testing::stage_of(kCollection);
  Drawn d;
  const MultiviewOptions options{};
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, options));
  EXPECT_FALSE(refresh_projector_view(d.view, *stage, options)) << "nothing changed: nothing drawn";
  EXPECT_EQ(d.view.state.window_width, 960U) << "the sizes are the projector's";

  set_studio_mode(*stage, true);
  // Switching Studio Mode on and choosing the preview come before a single refresh, and so give
  // one drawing, not two.
  ASSERT_TRUE(set_preview_scene(*stage, "B"));
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, options));
  ASSERT_TRUE(add_scene(*stage, "D"));
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, options));
  ASSERT_TRUE(rename_source(*stage, "C", "Cee"));
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, options));
  ASSERT_TRUE(remove_scene(*stage, "A"));
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, options));
  set_studio_mode(*stage, false);
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, options));
  EXPECT_FALSE(refresh_projector_view(d.view, *stage, options));

  // Six of the eight refreshes drew. In Studio Mode the preview leads the list, and B is green
  // both there and among the scenes. Removing A takes away its own tile but not the program's.
  EXPECT_EQ(d.pictures, (std::vector<std::string>{
                            "* A B C ",
                            "B+ * A B+ C ",
                            "B+ * A B+ C D ",
                            "B+ * A B+ Cee D ",
                            "B+ * B+ Cee D ",
                            "* B Cee D ",
                        }));
}

TEST(MultiviewRefresh, NewOptionsRedrawAndADragPutsTheDrawingOffToItsEnd) {
  auto stage = testing::stage_of(kCollection);
  Drawn d;
  ASSERT_TRUE(refresh_projector_view(d.view, *stage, {}));
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, {.labels = false}));
  EXPECT_FALSE(d.view.state.labels);

  set_multiview_sizing(d.view, true);
  // True although nothing is drawn yet: the result tells of a changed state, not of a drawing.
  EXPECT_TRUE(refresh_projector_view(d.view, *stage, {.labels = false, .layout = 4}));
  EXPECT_EQ(d.pictures.size(), 2U) << "nothing drawn while the frame is dragged";
  set_multiview_sizing(d.view, false);
  ASSERT_EQ(d.pictures.size(), 3U) << "the end of the drag lays out once";
  // Layout 4 has no program tile, so the "*" of the other drawings is missing here.
  EXPECT_EQ(d.pictures.back(), "A B C ") << "scenes only";
  set_multiview_sizing(d.view, true);
  set_multiview_sizing(d.view, false);
  EXPECT_EQ(d.pictures.size(), 3U) << "a drag with nothing asked for draws nothing";
}

TEST(MultiviewRefresh, TheOptionsComeFromTheSettings) {
  StudioSettings s;
  s.multiview_layout = "right";
  s.multiview_labels = false;
  s.multiview_safe_areas = true;
  const auto o = multiview_options(s);
  EXPECT_EQ(o.layout, 3);
  EXPECT_FALSE(o.labels);
  EXPECT_TRUE(o.safe_areas);
}

}  // namespace
}  // namespace corvalith::studio
