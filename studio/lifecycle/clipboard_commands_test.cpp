// The copy and paste commands through the scene-edit interpreter: a copy's
// answer pastes back, and each paste refuses the other copy's answer.
#include <gtest/gtest.h>

#include "studio/lifecycle/scene_edit_interpreter.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::stage_of;

TEST(ClipboardCommands, EachPasteRefusesTheOtherCopysAnswer) {
  auto stage = stage_of(R"j({"sources":[
    {"id":"color_source","name":"Cam","filters":[{"id":"color_filter_v2","name":"Warm","uuid":"a","settings":{}}]},
    {"id":"color_source","name":"Pic"},
    {"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"Cam"}]}}]})j");
  auto item = apply_studio_edit(*stage, command::CopySource{"S", 1});
  auto filters = apply_studio_edit(*stage, command::CopyFilters{"Cam", std::nullopt, {}, std::nullopt});
  ASSERT_TRUE(item && filters);
  EXPECT_EQ((*filters)["from"], "Cam");
  const auto before = document_of(*stage);
  EXPECT_EQ(apply_studio_edit(*stage, command::PasteSource{"S", *filters}).error(), "That isn't a copied source.");
  EXPECT_EQ(apply_studio_edit(*stage, command::PasteFiltersFromClipboard{{"Pic", std::nullopt}, *item, {}}).error(),
            "That isn't a copy of filters.");
  EXPECT_EQ(document_of(*stage), before);

  // The item's copy pastes back as a new source under a free name.
  auto pasted = apply_studio_edit(*stage, command::PasteSource{"S", *item});
  ASSERT_TRUE(pasted) << pasted.error();
  EXPECT_EQ((*pasted)["item"]["name"], "Cam 2");
  EXPECT_TRUE((*pasted)["notes"].is_array());
}

}  // namespace
}  // namespace corvalith::studio
