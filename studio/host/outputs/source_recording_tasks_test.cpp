#include "studio/host/outputs/source_recording_tasks.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(SourceRecording, FileNamesAndPictureSides) {
  EXPECT_EQ(source_file_stem("Cam: left/right"), "Cam- left-right");
  EXPECT_EQ(source_file_stem(R"(a\b*c?d"e<f>g|h)"), "a-b-c-d-e-f-g-h");
  EXPECT_EQ(source_file_stem("Webcam"), "Webcam");
  struct Case {
    std::uint32_t side, want;
  };
  for (const auto c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 2}, Case{1281, 1280}, Case{720, 720}}) {
    EXPECT_EQ(even_side(c.side), c.want) << c.side;
  }
}

TEST(SourceRecording, WithoutAStudioAStartIsRefusedAndAStopAnswersNoFile) {
  StudioState state;
  const auto started = start_source_recording(state, "Cam");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Start the Studio first.");
  EXPECT_EQ(testing::text_of(stop_source_recording(state, "Cam")), R"({"file":null})");
  EXPECT_TRUE(state.source_recordings.empty());
}

}  // namespace
}  // namespace corvalith::studio
