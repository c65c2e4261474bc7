/*
 * Runs the selections over one mixed list, where near misses sit beside the entries that should be
 * picked, and compares the results by name and by payload. A second test passes values that aren't
 * arrays. The lists are parsed from JSON text, so numbers, text and booleans keep the types their
 * spelling gives them.
 */
#include "studio/document/source_selections.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// Works on results that carry a `name` member; group_source_names answers plain strings and is
// compared as it is.
std::vector<std::string> names_of(const auto& picked) {
  std::vector<std::string> out;
  for (const auto& p : picked) out.push_back(p.name);
  return out;
}

// Each selection over one list: the names it picks, in list order.
TEST(SourceSelections, EachPicksItsKindByTheKindMemberThatDecides) {
  // Page is picked by its versioned_id although its id says "other", and Numbered is passed over
  // although its id would fit: a versioned_id that isn't text doesn't fall back to the id. The
  // page without a name still counts, under an empty name.
  const auto sources = parse(R"j([
    5, "page",
    {"name":"Page","versioned_id":"browser_source","id":"other"},
    {"name":"Numbered","versioned_id":7,"id":"browser_source"},
    {"id":"corvalith_web","settings":{"url":"x"}},
    {"name":"Stream","id":"ffmpeg_source","settings":{"is_local_file":false}},
    {"name":"NoFlag","id":"ffmpeg_source","settings":{}},
    {"name":"TextFlag","id":"ffmpeg_source","settings":{"is_local_file":"false"}},
    {"name":"File","id":"ffmpeg_source","settings":{"is_local_file":true}},
    {"name":"Ndi","id":"ndi_source","settings":{"ndi_source_name":"HOST (Cam)"}},
    {"name":"NdiEmpty","id":"ndi_source","settings":{"ndi_source_name":""}},
    {"name":"NdiNumber","id":"ndi_source","settings":{"ndi_source_name":3}},
    {"name":"Replay","id":"corvalith_replay"},
    {"name":"Quiet","id":"corvalith_replay","settings":{"switch":false}},
    {"name":"Odd","id":"corvalith_replay","settings":{"switch":"no"}},
    {"name":"G","id":"group"},{"name":"S","id":"scene"}])j");
  EXPECT_EQ(names_of(web_page_sources(sources)), (std::vector<std::string>{"Page", ""}));
  EXPECT_EQ(names_of(network_media_sources(sources)), (std::vector<std::string>{"Stream"}));
  EXPECT_EQ(group_source_names(sources), (std::vector<std::string>{"G"}));

  const auto pages = web_page_sources(sources);
  // Stops the test on a wrong count, since the lines below index the vector.
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_TRUE(pages[0].settings.is_null());  // no "settings" member
  EXPECT_EQ(pages[1].settings, parse(R"({"url":"x"})"));

  const auto ndi = ndi_input_sources(sources);
  ASSERT_EQ(ndi.size(), 1U);
  EXPECT_EQ(ndi[0].name, "Ndi");
  EXPECT_EQ(ndi[0].ndi_name, "HOST (Cam)");

  const auto replays = replay_sources(sources);
  ASSERT_EQ(replays.size(), 3U);
  EXPECT_TRUE(replays[0].switches);
  EXPECT_FALSE(replays[1].switches);
  EXPECT_TRUE(replays[2].switches);  // only the boolean false turns it off
}

TEST(SourceSelections, AListThatIsNoArraySelectsNothing) {
  EXPECT_TRUE(web_page_sources(parse(R"({"id":"browser_source"})")).empty());
  EXPECT_TRUE(group_source_names(json::Value()).empty());
}

}  // namespace
}  // namespace corvalith::studio
