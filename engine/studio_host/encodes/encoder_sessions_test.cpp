// The encoder session limit by encoder, driver and benchmark, and when the
// sessions in use reach it.
#include "engine/studio_host/encodes/encoder_sessions.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

// Linux without a driver version unless told otherwise. The signature equals the default one in
// bench, so the two match until a case changes the host.
studio::StreamOutputInfo hardware(std::string encoder, std::optional<std::uint32_t> major = std::nullopt,
                                  std::optional<std::uint32_t> minor = std::nullopt, std::string os = "linux") {
  return studio::StreamOutputInfo{.os = std::move(os), .stream_encoder = std::move(encoder), .host_sig = "RTX here",
                                  .nv_major = major, .nv_minor = minor};
}

// The rate must stay above zero, or bench_counts would turn the whole benchmark down and the
// session count under test would be ignored.
studio::PersistedStudioBench bench(std::optional<std::uint32_t> sessions, std::string host = "RTX here",
                                   bool software = false) {
  return {.encoder_id = "ffmpeg_nvenc", .is_software = software, .max_mpx_s = 400, .max_sessions_ok = sessions,
          .host_sig = std::move(host)};
}

// The benchmark cases use driver 560.0, which gives 8 by itself. A result of 2 or 1 therefore
// shows that the benchmark was applied, and an 8 that it was turned down. The AMD case carries the
// same driver and still expects 3, because the version counts only for NVENC.
TEST(EncoderSessions, TheLimitFollowsTheEncoderItsDriverAndABenchmarkOfThisComputer) {
  const struct {
    studio::StreamOutputInfo info;
    std::optional<studio::PersistedStudioBench> bench;
    // Empty means no limit to keep, which is different from a limit of 0.
    std::optional<std::uint32_t> limit;
    const char* why;
  } cases[] = {
      {hardware("obs_x264"), std::nullopt, std::nullopt, "a software encoder has no session limit"},
      {hardware("ffmpeg_nvenc", 551, 23, "macos"), std::nullopt, std::nullopt, "nor has macOS"},
      {hardware("ffmpeg_nvenc", 551, 23), std::nullopt, 8, "driver 551.23"},
      {hardware("ffmpeg_nvenc", 552, 0), std::nullopt, 8, "driver 552.0"},
      {hardware("ffmpeg_nvenc", 551, 22), std::nullopt, 5, "driver 551.22"},
      {hardware("ffmpeg_nvenc", 531, 0), std::nullopt, 5, "driver 531.0"},
      {hardware("ffmpeg_nvenc", 530, 99), std::nullopt, 3, "driver 530.99"},
      {hardware("ffmpeg_nvenc"), std::nullopt, 3, "no driver information"},
      {hardware("amd_amf_h264", 560, 0), std::nullopt, 3, "another hardware encoder"},
      {hardware("ffmpeg_nvenc", 560, 0), bench(2), 2, "a benchmark's sessions lower it"},
      {hardware("ffmpeg_nvenc", 560, 0), bench(0), 1, "never below one"},
      {hardware("ffmpeg_nvenc", 560, 0), bench(2, "another computer"), 8, "another computer's benchmark"},
      {hardware("ffmpeg_nvenc", 560, 0), bench(2, "RTX here", true), 8, "a software benchmark"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoder_session_limit(c.info, c.bench), c.limit) << c.why;
}

// The limit is 3 throughout. With "main" running and feeds "main" and "light", the count is 1 for
// the group and 1 for the feed that has no group, so 2 is not full; one extra session makes 3 and
// is. In the last case the stream on air adds nothing, because a running group already stands for
// it.
TEST(EncoderSessions, FullWhenTheSessionsInUseReachTheLimit) {
  const struct {
    SessionUse use;
    bool full;
    const char* why;
  } cases[] = {
      {{}, false, "nothing runs"},
      {{.extra = 3}, true, "the recording and replay buffer hold all three"},
      {{.hub_live = true, .extra = 1}, false, "the stream on air holds one"},
      {{.hub_live = true, .extra = 2}, true, "the stream on air and two beside it"},
      {{.groups = {{"main", 0}, {"g720", 1}}}, true, "a group with a rendition holds two"},
      {{.groups = {{"main", 0}}, .feeds = {"main", "light"}}, false, "a feed without a running group needs one"},
      {{.groups = {{"main", 0}}, .feeds = {"main", "light"}, .extra = 1}, true, "and the recording the third"},
      {{.groups = {{"main", 0}}, .hub_live = true}, false, "the group is the stream on air"},
  };
  // The text is printed on failure, as the cases have no other name.
  for (const auto& c : cases) EXPECT_EQ(sessions_full(3, c.use), c.full) << c.why;
}

}  // namespace
}  // namespace corvalith::engine
