/*
 * Sends selections through the server and then reads the Studio's state directly to see what
 * arrived. The refused bodies run first and the good one last, all against one Studio, so the
 * state checked after the loop is that of the last case. A final empty body then has to undo it.
 */
#include "server/routes/studio/scenes/preview_selection_route.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "server/routes/studio/state_studio_fixture.hpp"

namespace corvalith::server {
namespace {

class PreviewSelectionRouteTest : public testing::StateStudioRoutesTest {};

// The body goes to the Studio as it came; the Studio's check refuses what can't be picked.
TEST_F(PreviewSelectionRouteTest, APickReachesTheStudioAndABadOneIsRefusedWithItsRule) {
  // The list opens with 0 and the loop adds 500 more, so it has 501 entries, one over the limit.
  std::string many_others = R"({"scene":"Main","id":1,"also":[0)";
  for (int i = 0; i < 500; ++i) many_others += ",1";
  many_others += "]}";
  struct Case {
    std::string_view name;
    std::string body;
    unsigned status;
    std::string_view said;
  };
  const Case cases[] = {
      {"an id without its scene", R"({"id":3})", 400,
       "scene, id: both, or neither to pick nothing (a scene alone only with frames)."},
      {"a scene alone without frames", R"({"scene":"Main"})", 400,
       "scene, id: both, or neither to pick nothing (a scene alone only with frames)."},
      {"an id with a fraction", R"({"scene":"Main","id":1.5})", 400, ""},
      {"more than 500 others", many_others, 400, "also: at most 500 more sources."},
      {"the pick, with frames and guides", R"({"scene":"Main","id":3,"also":[4,3],"frames":true,"guides":true})", 204,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = call("PUT", "/studio/engine/preview/selection", c.body);
    EXPECT_EQ(a.status, c.status) << a.text;
    if (!c.said.empty()) {
      EXPECT_EQ(message(a), c.said);
    }
  }
  studio_->with_state([](studio::StudioState& s) {
    // Id 3 with also [4,3] ends as {3, 4}: the main pick joins the others and the repeated 3 is
    // kept once.
    EXPECT_EQ(s.preview_selection, (studio::PreviewSelection{"Main", {3, 4}}));
    EXPECT_EQ(s.frames_scene, std::optional<std::string>("Main"));
    EXPECT_TRUE(s.selection_guides);
  });
  // An empty body picks nothing.
  EXPECT_EQ(call("PUT", "/studio/engine/preview/selection", "{}").status, 204);
  studio_->with_state([](studio::StudioState& s) {
    // Frames and guides were on before and weren't mentioned in the empty body, so this shows that
    // a request replaces the whole selection rather than adding to it.
    EXPECT_EQ(s.preview_selection, std::nullopt);
    EXPECT_EQ(s.frames_scene, std::nullopt);
    EXPECT_FALSE(s.selection_guides);
  });
}

}  // namespace
}  // namespace corvalith::server
