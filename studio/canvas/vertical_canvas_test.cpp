/*
 * Checks the vertical canvas first in the document and then in the picture of a running engine.
 * The first test takes one stage through refusals, switching on, a second scene, off and on again,
 * so each step depends on the state the steps before it left. The second shows a different colour
 * on each canvas and reads single pixels back.
 */
#include "studio/canvas/vertical_canvas.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/source_edits.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::stage_of;

// The colours keep red in the lowest byte: 4278190335 is 0xFF0000FF, opaque red, and 4278255360 is
// 0xFF00FF00, opaque green. R is as large as the 64 by 36 main canvas and G as large as the
// portrait one, so one pixel is enough to tell them apart.
constexpr std::string_view kCollection = R"j({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"R","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"G","settings":{"color":4278255360,"width":1080,"height":1920}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"R","id":1,"align":5}]}}],
  "scene_order":[{"name":"Main"}]})j";

// Packs each entry into one string: "Tall*0" is the current scene with no items, and "Tall 20" is
// the scene "Tall 2", not current, with 0 items.
std::vector<std::string> names(const VerticalCanvasView& view) {
  std::vector<std::string> out;
  for (const auto& e : view.scenes) out.push_back(e.name + (e.current ? "*" : "") + std::to_string(e.items));
  return out;
}

TEST(VerticalCanvas, OnOffAndItsOwnScenes) {
  auto stage = stage_of(kCollection, Canvas{64, 36, 30});
  const auto untouched = document_of(*stage);
  vertical_off(*stage);
  EXPECT_EQ(document_of(*stage), untouched);
  // With no vertical record, vertical_off returns before any edit, so the revision doesn't move
  // either.
  EXPECT_EQ(stage->revision, 0U);
  EXPECT_EQ(add_vertical_scene(*stage, "Tall").error().text, "Turn the vertical picture on first.");
  // The first vertical scene is always a new one.
  EXPECT_FALSE(vertical_on(*stage, "Main"));
  // A name already taken fails in add_scene, ahead of the steps that change the main order or
  // write the record.
  EXPECT_EQ(document_of(*stage), untouched);

  ASSERT_TRUE(vertical_on(*stage, "Tall"));
  EXPECT_EQ(stage_scene_order(*stage), std::vector<std::string>{"Main"});
  ASSERT_TRUE(add_vertical_scene(*stage, "Tall 2"));
  EXPECT_EQ(stage_scene_order(*stage), std::vector<std::string>{"Main"});
  EXPECT_EQ(names(*vertical_canvas_view(*stage)), (std::vector<std::string>{"Tall*0", "Tall 20"}));
  EXPECT_EQ(scene_picture_size(*stage, "Tall 2"), (std::pair<std::uint32_t, std::uint32_t>{1080, 1920}));
  EXPECT_EQ(scene_picture_size(*stage, "Main"), (std::pair<std::uint32_t, std::uint32_t>{64, 36}));

  vertical_off(*stage);
  EXPECT_EQ(vertical_canvas_view(*stage), std::nullopt);
  ASSERT_TRUE(set_vertical_scene(*stage, "Tall 2"));  // works while off
  // On again with the scenes it kept; the name given is not used.
  ASSERT_TRUE(vertical_on(*stage, "Unused"));
  // The star has moved because the current scene was changed while the canvas was off, and
  // switching on keeps that choice.
  EXPECT_EQ(names(*vertical_canvas_view(*stage)), (std::vector<std::string>{"Tall0", "Tall 2*0"}));
  EXPECT_FALSE(find_scene(*stage, "Unused"));

  for (const char* on : {"1", "\"true\""}) {
    auto other = stage_of(R"j({"sources":[],"corvalith":{"vertical":{"on":)j" + std::string(on) + "}}}");
    EXPECT_EQ(vertical_canvas_view(*other), std::nullopt) << on;
  }
}

TEST(VerticalCanvas, RenderedBesideTheMainCanvas) {
  auto stage = stage_of(kCollection, Canvas{64, 36, 30});
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  ASSERT_TRUE(vertical_on(*stage, "Tall"));
  ASSERT_TRUE(show_source_in_scene(*stage, "Tall", "G"));
  // The same engine composes both canvases: the main one stays red, the portrait one is green.
  const auto main = (*engine)->program_picture();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->width, 64U);
  EXPECT_EQ(main->bytes[0], 255);
  // 54 by 96 is the portrait canvas at a twentieth of its size, which keeps its shape and makes
  // the picture small.
  const auto tall = (*engine)->render_scene_picture("Tall", kVerticalWidth, kVerticalHeight, 54, 96);
  ASSERT_TRUE(tall) << ziroraraz::engine_error_text(tall.error());
  // The middle pixel, at four bytes each: row 48, column 27 gives (48 * 54 + 27) * 4 = 10476. That
  // byte is red and the next one green; the limits of 10 and 245 leave room for small differences
  // in rendering.
  const auto at = (std::size_t{48} * tall->width + 27) * 4;
  EXPECT_LT(tall->bytes[at], 10);
  EXPECT_GT(tall->bytes[at + 1], 245);
}

}  // namespace
}  // namespace corvalith::studio
