/*
 * Checks which of a source's filters picture_filter_copies takes and that each copy carries a new
 * uuid.
 */
#include "studio/edits/filter_lists.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// Sound filters stay with the source; picture filters are copied, each with a new uuid.
TEST(FilterLists, PictureFilterCopiesLeaveSoundFiltersOut) {
  // The versioned id decides the kind where both ids are present: the last crop_filter is left out
  // because its versioned id names a sound kind.
  const auto source = parse(R"({"filters":[{"id":"gain_filter"},{"id":"crop_filter","uuid":"old"},
      {"versioned_id":"color_key_filter_v2","id":"color_key_filter"},
      {"versioned_id":"corvalith_vst","id":"crop_filter"},{"name":"no kind"}]})");
  const auto copies = picture_filter_copies(source);
  std::vector<std::string> kinds;
  for (const auto& c : copies) {
    kinds.push_back(c.value("id", std::string("-")));
    EXPECT_EQ(c["uuid"].get_ref<const std::string&>().size(), 32U);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"crop_filter", "color_key_filter", "-"}));
  EXPECT_NE(copies[0]["uuid"], "old");
  // A "filters" member that isn't an array yields no copies.
  EXPECT_TRUE(picture_filter_copies(parse(R"({"filters":{}})")).empty());
}

}  // namespace
}  // namespace corvalith::studio
