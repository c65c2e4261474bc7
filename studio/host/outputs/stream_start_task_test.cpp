/*
 * Checks the choice of a live frame rate and the refusal without a Studio as plain calls, then
 * runs real streams, most of them against an FFmpeg process that listens on the local host.
 * `hub_behind` starts a stream, waits for encoded pictures, sets the encoder's count against the
 * last video time in the hub, and stops the stream. After a start and before the stop, while
 * `stream_output` is still set, a test calls `keep_hub`, so that teardown can wait until nothing
 * holds that hub any more.
 */
#include "studio/host/outputs/stream_start_task.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "golive/testing/hub_waiting.hpp"
#include "golive/testing/peers.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/services/delay_drain.hpp"
#include "studio/testing/scratch_folder.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {
namespace {

TEST(StreamStartTask, ALiveStreamTakesOnlyAWholePartOfTheCanvasRate) {
  const std::string refused = "While live, the frame rate can only go to a whole part of the canvas's (60 \u2192 30).";
  struct Case {
    std::uint32_t canvas, wanted;
    std::optional<std::uint32_t> divisor;
  };
  // 60 over 30 gives 2 and 60 over 20 gives 3, while 60 over 25 leaves a remainder and is refused.
  // A wish above the canvas's rate takes the full rate, and a wish of 0 ends at divisor 60, one
  // picture a second.
  const Case cases[] = {{60, 30, 2}, {60, 20, 3}, {60, 25, std::nullopt}, {60, 90, 1}, {60, 0, 60}, {30, 30, 1}};
  for (const auto& c : cases) {
    const auto got = live_rate_divisor(c.canvas, c.wanted);
    if (c.divisor) {
      EXPECT_EQ(got, *c.divisor) << c.canvas << " " << c.wanted;
    } else {
      EXPECT_EQ(got.error(), refused) << c.canvas << " " << c.wanted;
    }
  }
}

TEST(StreamStartTask, NoStudioNoStreamAndNothingKept) {
  StudioState state;
  auto started = start_stream(state, {.server = "rtmp://127.0.0.1/live", .key = "k"});
  EXPECT_EQ(started.error(), "Start the Studio first.");
  EXPECT_FALSE(state.stream_output);
  EXPECT_FALSE(state.stream_profile);
}

// A delayed stream on a real engine on lavapipe, FFmpeg listening as the RTMP server.
constexpr std::string_view kCollection = R"({"current_program_scene":"Live","current_scene":"Live","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"color":4278190335,"width":320,"height":180}},
  {"id":"scene","versioned_id":"scene","name":"Live","settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})";

using namespace std::chrono_literals;

// The limit is looked at only after `done` has said no, so `done` runs at least once, and a slow
// `done` can carry the wait past the limit.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 60s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A file that isn't there yet counts as 0 bytes instead of throwing, so a wait can poll it before
// the server has created it.
std::uint64_t bytes_in(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

// The time of the last video packet the server kept, in ms.
std::optional<double> last_video_ms(const std::filesystem::path& file) {
  const std::string command = "ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 '" +
                              file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::optional<double> last;
  char line[128];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    // Lines that don't begin with a digit, such as "N/A", are skipped. Each time replaces the one
    // before, so the last in the file's order stays: "4.966" gives 4966 ms.
    if (line[0] >= '0' && line[0] <= '9') last = std::atof(line) * 1000;
  }
  ::pclose(pipe);
  return last;
}

class DelayedStream : public ::testing::Test {
 protected:
  void SetUp() override {
    state.stage = testing::stage_of(kCollection, {320, 180, 30});
    auto settings = studio_settings_default();
    settings.width = 320;
    settings.height = 180;
    settings.fps = 30;
    settings.video_kbps = 800;
    state.settings = settings;
  }
  void TearDown() override {
    (void)take_studio_outputs(state);
    // Ending a delayed output can leave its tail draining, so the cut comes after the outputs are
    // gone; a long delay would otherwise outlast the wait below.
    cut_draining_delays();
    // The threads that end delayed streams let go of their hubs last.
    EXPECT_TRUE(wait_until([&] { return std::ranges::all_of(hubs, [](const auto& h) { return h.expired(); }); }));
  }

  // Kept as weak pointers, so that the list itself doesn't hold a hub alive.
  void keep_hub() { hubs.push_back(state.stream_output->stream_hub()); }

  // An `ffmpeg -listen 1` server writing what it receives into `file`.
  StreamStart listen(const std::filesystem::path& file) {
    const std::string address = "rtmp://127.0.0.1:" + std::to_string(golive::testing::free_port()) + "/live";
    auto server = ziroraraz::ChildProcess::start({"/usr/bin/ffmpeg",
                                                  {"-hide_banner", "-loglevel", "error", "-listen", "1", "-f", "flv",
                                                   "-i", address + "/key", "-c", "copy", "-f", "flv", file.string()}});
    EXPECT_TRUE(server) << (server ? "" : server.error());
    // Kept in the fixture so that the process outlives this call; the newest server is
    // `servers.back()`.
    if (server) servers.push_back(std::move(*server));
    std::this_thread::sleep_for(300ms);  // FFmpeg binds its port
    // FFmpeg was given the address with "/key" after it, so these two parts must join to that same
    // URL.
    return {.server = address, .key = "key"};
  }

  // How far behind the encoder the stream's hub is, in ms of the stream's time
  // line, once five seconds of pictures have been encoded; the push to the server
  // reads the hub.
  std::optional<double> hub_behind(std::uint32_t delay_s) {
    state.settings->delay_s = delay_s;
    const auto file = folder.path() / ("delay" + std::to_string(delay_s) + ".flv");
    auto started = start_stream(state, listen(file));
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (!started) return std::nullopt;
    keep_hub();
    // Without a status from the engine the count reads 0, and the wait goes on.
    auto encoded = [&] {
      const auto status = state.stream_output->engine_status();
      return status ? status->pictures_encoded : 0;
    };
    EXPECT_TRUE(wait_until([&] { return encoded() >= 150; }));
    // The count is read again after the wait and may be past 150: 156 pictures at 30 a second
    // stand for 5200 ms. The hub's time is read right after it, before the wait for the file,
    // because the stream runs on meanwhile.
    const double encoded_ms = encoded() * 1000.0 / 30;
    const auto in_hub = state.stream_output->stream_hub()->published_times().last_video_ts;
    EXPECT_TRUE(wait_until([&] { return bytes_in(file) > 20000; })) << "the server receives the stream";
    stop_stream(state);
    // The file is read only once FFmpeg has ended, when it is complete.
    EXPECT_TRUE(servers.back().wait_for(60s)) << "the server ends with the stream";
    EXPECT_TRUE(in_hub);
    EXPECT_TRUE(last_video_ms(file)) << "the server kept video";
    return encoded_ms - in_hub.value_or(0);
  }

  // Declared first and so destroyed last, after the state and the servers that write into it.
  testing::ScratchFolder folder;
  StudioState state;
  std::vector<ziroraraz::ChildProcess> servers;
  std::vector<std::weak_ptr<golive::MediaHub>> hubs;
};

// Only one of the two seconds is asked for, which leaves room for uneven timing: a plain lag of
// 300 ms needs a delayed one of at least 1300 ms.
TEST_F(DelayedStream, TheStreamGoesOutLaterByTheDelay) {
  const auto plain = hub_behind(0);
  const auto delayed = hub_behind(2);
  ASSERT_TRUE(plain && delayed);
  // The encoder lags in both; the delay adds its seconds.
  EXPECT_GE(*delayed, *plain + 1000) << "plain " << *plain << " ms, delayed " << *delayed << " ms";
}

TEST_F(DelayedStream, ANewStreamToAServerCutsTheOlderTail) {
  // Half an hour is far beyond every wait here, so the reader can't see the stream end by the
  // delay running out.
  state.settings->delay_s = 1800;
  const StreamStart nowhere{.server = "rtmp://127.0.0.1:" + std::to_string(golive::testing::free_port()) + "/live",
                            .key = "k"};
  ASSERT_TRUE(start_stream(state, nowhere));
  keep_hub();
  // Keeps the hub within reach after `stop_stream` has emptied the output's slot.
  auto hub = state.stream_output->stream_hub();
  auto reader = golive::subscribe_hub(*hub);
  ASSERT_TRUE(wait_until([&] {
    const auto status = stream_output_status(*state.stream_output, std::nullopt);
    return status.contains("delay_mb") && status["delay_mb"].get<double>() > 0;
  })) << "the status shows what the delay holds";
  EXPECT_TRUE(wait_until([&] { return hub->keyframes().get() > 0; })) << "the hub hears of keyframes as they come in";
  stop_stream(state);
  EXPECT_FALSE(golive::testing::stream_ended(reader)) << "the stop returns while the delay holds the stream";

  state.settings->delay_s = 0;
  const auto file = folder.path() / "next.flv";
  ASSERT_TRUE(start_stream(state, listen(file)));
  keep_hub();
  // Teardown waits for every hub to expire, which this pointer would prevent.
  hub.reset();
  ASSERT_TRUE(wait_until([&] { return golive::testing::stream_ended(reader); })) << "the older tail is cut";
  // The test looks for a waiting message of any kind but the variant's index 3; one would mean
  // that part of the delayed stream had been handed on.
  EXPECT_FALSE(reader.ring.holds_waiting([](const golive::HubMessage& m) { return m.index() != 3; }))
      << "nothing of the older tail went out";
  EXPECT_TRUE(wait_until([&] { return bytes_in(file) > 20000; })) << "the new stream goes out";
  stop_stream(state);
}

}  // namespace
}  // namespace corvalith::studio
