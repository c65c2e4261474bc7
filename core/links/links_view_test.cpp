/*
 * Checks that both forms of the view keep unknown saved members, replace a saved "resolved" with
 * the computed one, and agree with each other.
 */
#include "core/links/links_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(LinksView, KeepsFurtherSavedMembersAndAlwaysAnswersTheComputedResolved) {
  auto links = json::from_text<CreatorLinks>(R"({"kick":"ren","note":{"a":[1]},"resolved":"stale"})");
  ASSERT_TRUE(links);
  ResolvedLinks resolved;
  resolved.kick = "https://kick.com/ren";
  const json::Value view = links_view_to_json(*links, resolved);
  // The value form lists its members alphabetically, which puts "resolved" between "note" and
  // "schedule_text"; the text form has it last.
  EXPECT_EQ(json::value_to_text(view),
            R"({"custom":[],"discord":null,"facebook":null,"instagram":null,"kick":"ren","note":{"a":[1]},)"
            R"("resolved":)" + json::value_to_text(json::to_value(resolved)) +
                R"(,"schedule_text":null,"tiktok":null,"twitch":null,"website":null,"x":null,"youtube":null})");
  EXPECT_EQ(view.at("resolved").at("kick"), "https://kick.com/ren");

  const std::string text = links_view_text(*links, resolved);
  EXPECT_TRUE(text.ends_with(R"(,"resolved":)" + json::to_text(resolved) + "}")) << text;
  EXPECT_EQ(text.find("stale"), std::string::npos) << "the saved member gives way: " << text;
  // Parsing the text back makes the comparison independent of member order and proves the
  // hand-joined text is valid JSON.
  auto back = json::parse_value(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(*back, view);
}

}  // namespace
}  // namespace corvalith::core
