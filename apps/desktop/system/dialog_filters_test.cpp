/*
 * Checks which filter texts survive parsing and in what form, then that single entries are
 * consumed from the front of a shared span.
 */
#include "apps/desktop/system/dialog_filters.hpp"

#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

TEST(DialogFilters, EntriesWithoutAValidExtensionAreDropped) {
  using F = std::vector<DialogFilter>;
  struct Case { std::string_view text; F want; };
  // Only closing brackets at the very end are stripped. In "Text (*.md *.txt) extra" the second
  // token stays "*.txt)", which isn't alphanumeric after the dot, so only md is kept.
  const Case cases[] = {
      {"Images (*.PNG *.jpg);;All files (*.*)", F{{"Images", {"png", "jpg"}}}},
      {"No patterns;;Any (*);;Archives (*.tar.gz)", F{}},
      {"Docs ((*.txt))", F{}},
      {"Text (*.txt) extra", F{}},
      {"Text (*.md *.txt) extra", F{{"Text", {"md"}}}},
      {"Video(*.mp4)", F{{"Video", {"mp4"}}}},
      {"\u3000Clips\t(*.mkv\u00a0*.mov));;;; (*.wav)", F{{"Clips", {"mkv", "mov"}}, {"", {"wav"}}}},
      {"Odd (*. *.é *.m4a)", F{{"Odd", {"m4a"}}}},
      {"", F{}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_dialog_filters(c.text), c.want) << c.text;
}

TEST(DialogFilters, AnEntryTakesItsPiecesFromTheFront) {
  const std::string_view pieces[] = {"none", "A (*.a)", "B (*.b)"};
  std::span<const std::string_view> rest(pieces);
  EXPECT_EQ(dialog_filter_entry(rest), (DialogFilter{"A", {"a"}}));
  // Taking A also used up "none" before it, which leaves one of three pieces.
  EXPECT_EQ(rest.size(), 1U);
  EXPECT_EQ(dialog_filter_entry(rest), (DialogFilter{"B", {"b"}}));
  EXPECT_EQ(dialog_filter_entry(rest), std::nullopt);
}

}  // namespace
}  // namespace corvalith::desktop
