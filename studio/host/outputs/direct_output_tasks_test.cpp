// The window-thread bodies of the direct outputs: no stream, no output; the
// outputs they find by name on the main stream output and on the groups.
#include "studio/host/outputs/direct_output_tasks.hpp"

#include <gtest/gtest.h>

#include "studio/lifecycle/direct_outputs.hpp"

namespace corvalith::studio {
namespace {

// The vertical canvas is what should keep a group with this spec from being taken for the main
// stream.
const golive::EncodeGroup kVerticalGroup{.quality = {.canvas = golive::DestinationCanvas::Vertical}};

// Builds an output with a push of its own but a null engine, so it can hold direct outputs while
// active() stays false. Reconnecting is off, so the push to the local port isn't tried again.
StudioOutput stream_with_hub() {
  auto push = start_own_push({.server = "rtmp://127.0.0.1:1/live", .key = "k", .reconnect = false}, {});
  EXPECT_TRUE(push);
  return StudioOutput(nullptr, 0, std::move(*push));
}

TEST(DirectOutputTasks, NothingStreamingRefusesWithTheSentence) {
  // An output that isn't active (no engine holds it) carries no main stream.
  StudioState idle;
  StudioState stopped_stream;
  stopped_stream.stream_output = stream_with_hub();
  StudioState vertical_only;
  vertical_only.encode_groups.emplace("vertical", RunningGroup{.output = stream_with_hub(), .spec = kVerticalGroup});
  StudioState recording_only;
  // main_stream_output doesn't look at the recording, so a recording alone doesn't count as
  // streaming.
  recording_only.recording.emplace(nullptr, 0, "/tmp/x.mkv");
  for (StudioState* state : {&idle, &stopped_stream, &vertical_only, &recording_only}) {
    // None of these states has an active lighter stream, so simulcast must end in the same
    // refusal.
    for (bool simulcast : {false, true}) {
      auto opened = open_direct_output(*state, "d", "srt://127.0.0.1:9000", "", simulcast);
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), kStudioNotStreaming);
    }
    EXPECT_EQ(main_stream_output(*state), nullptr);
  }
  // The refused opens must leave the table of groups as it was.
  EXPECT_TRUE(vertical_only.encode_groups.contains("vertical"));
}

TEST(DirectOutputTasks, CloseAndStatusFindTheNameOnTheStreamAndTheGroups) {
  StudioState state;
  state.stream_output = stream_with_hub();
  state.encode_groups.emplace("second", RunningGroup{.output = stream_with_hub()});
  // Attached straight to the outputs, since open_direct_output would refuse: neither output is
  // active. "both" sits on the stream output and on the group, "group" on the group alone.
  ASSERT_TRUE(run_direct_output(*state.stream_output, "both", "rist://127.0.0.1:12", "", nullptr));
  ASSERT_TRUE(run_direct_output(state.encode_groups.at("second").output, "both", "rist://127.0.0.1:12", "", nullptr));
  ASSERT_TRUE(run_direct_output(state.encode_groups.at("second").output, "group", "rist://127.0.0.1:10", "",
                                nullptr));

  EXPECT_TRUE(direct_output_status(state, "nobody").is_null());
  // The stream output doesn't know this name and there is no "main" group, so the answer comes
  // from the last search over the groups.
  const auto on_group = direct_output_status(state, "group");
  ASSERT_TRUE(on_group.is_object());
  for (const char* key : {"active", "reconnecting", "bytes", "frames", "dropped"}) {
    EXPECT_TRUE(on_group.contains(key)) << key;
  }

  // Closing an unknown name twice shows that it can be repeated and leaves "group" in place.
  close_direct_output(state, "nobody");  // changes nothing
  close_direct_output(state, "nobody");
  EXPECT_TRUE(direct_output_status(state, "group").is_object());
  // One call has to clear the name from both outputs; stopping at the stream output would leave
  // the group's copy running and status would still find it.
  close_direct_output(state, "both");
  EXPECT_FALSE(direct_output_state(*state.stream_output, "both"));
  EXPECT_FALSE(direct_output_state(state.encode_groups.at("second").output, "both"))
      << "the group's goes too, though the stream output had one";
  EXPECT_TRUE(direct_output_status(state, "both").is_null());
  EXPECT_TRUE(direct_output_status(state, "group").is_object());
}

}  // namespace
}  // namespace corvalith::studio
