#include "ziroraraz/graph/source_kinds.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/graph/graph_test_support.hpp"
#include "ziroraraz/graph/source_content.hpp"

namespace corvalith::ziroraraz {
namespace {

// Each id of a row is read as the row's kind, so the list of kinds the Studio shows
// says what the engine makes of them. One settings object satisfies every reader.
TEST(SourceKinds, EveryIdIsReadAsItsRowsKind) {
  const auto settings = testing::doc(R"({
      "local_file":"/media/clip.mp4", "file":"/media/a.png", "url":"https://example.com/words",
      "capture_mode":"window", "window":"Title:Class:app.exe",
      "playlist":[{"value":"/media/clip.mp4"}], "files":[{"value":"/media/a.png"}]})");
  GraphReadServices services;
  services.find_window_by_title = [](std::string_view) -> std::optional<std::uint32_t> { return 7; };
  for (const auto& row : kSourceKinds) {
    EXPECT_EQ(row.ids.empty(), row.read == nullptr) << "a kind the document names has a reader, and only such a kind";
    for (const auto id : row.ids) {
      const auto read = read_source_content(id, settings, 1280, 720, {}, services);
      ASSERT_TRUE(read) << id << ": " << read.error();
      EXPECT_EQ(source_kind(read->content), row.kind) << id;
    }
  }
  EXPECT_EQ(read_source_content("mystery_source", settings, 1280, 720, {}, services).error(), "mystery_source");
}

TEST(SourceKinds, AScreenCaptureGivesSoundWhenItsSpecAsks) {
  spec::ScreenCapture screen;
  EXPECT_FALSE(spec_has_sound(screen));
  screen.flags = 1;
  EXPECT_TRUE(spec_has_sound(screen));
}

}  // namespace
}  // namespace corvalith::ziroraraz
