// The vertical cutter with FFmpeg: the main stream cut into the vertical
// picture and published to the local ingest, whose vertical hub receives it;
// an encoder that doesn't start gives way to the next; FFmpeg that can't run
// leaves its reason.
#include "golive/cutter/vertical_cutter.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

// The static local makes and reads the clip on the first call, so all tests in this process share
// one two-second clip. SetUp refuses to go on when it came out empty.
const std::vector<testing::FileTag>& clip() {
  static const auto tags = testing::read_flv_tags(testing::make_test_clip({.seconds = 2}));
  return tags;
}

// The shell's answer ends in a newline, which would otherwise become part of the file name. When
// the command prints nothing, the path is empty.
std::filesystem::path ffmpeg_path() {
  std::string found = testing::command_output("command -v ffmpeg");
  while (!found.empty() && (found.back() == '\n' || found.back() == ' ')) found.pop_back();
  return found;
}

// Asks every 10 ms until the condition holds or the limit has passed. The condition runs on the
// test's own thread, so a slow one stretches the wait beyond the limit.
template <typename Ok>
bool eventually(Ok ok, std::chrono::milliseconds limit = 20s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ok() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  // Asked once more after the loop, so a condition that came true during the last sleep still
  // counts.
  return ok();
}

// Runs a real ingest server and one cutter at a time on a shared runtime, with one hub for the
// main stream and one for the cut picture.
class VerticalCutter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(clip().empty());
    // Port 0 lets the system pick a free port, so the address to publish to is known only after
    // binding and is read from the listener.
    auto server = bind_ingest_server(runtime_.executor(), 0, "key", new_media_hub());
    ASSERT_TRUE(server);
    // What is published under "keyv" lands in vertical_, apart from the hub given for "key". The
    // route and the address must both be taken care of before the server is moved into its accept
    // loop.
    add_ingest_route(*server, "keyv", vertical_);
    output_ = ingest_rtmp_url(server->listener) + "/keyv";
    auto [tx, rx] = async::watch(false);
    ingest_stop_ = std::move(tx);
    async::spawn(runtime_.executor(), "ingest", ingest_accept_loop(std::move(*server), std::move(rx)));
  }
  // Asks the cutter to stop and gives it 5 seconds, so one that ignores the stop fails its test
  // here.
  void TearDown() override {
    stop_.send(true);
    if (task_.wait_until_finished(5s)) return;
    ADD_FAILURE() << "the cutter didn't end";
  }

  // Each call makes fresh state and stop watches, so a test can run several cutters in turn. The
  // one before must have finished first, because its stop sender and task handle are overwritten
  // here.
  void start(CutterInputs inputs) {
    auto [state_tx, state_rx] = async::watch(CutState{cut_state::Waiting{}});
    state_ = state_rx;
    auto [stop_tx, stop_rx] = async::watch(false);
    stop_ = std::move(stop_tx);
    task_ = async::spawn_abortable(runtime_.executor(), "cutter",
                                   vertical_cutter(std::move(inputs), main_, std::move(state_tx), std::move(stop_rx)));
  }
  template <typename S>
  bool state_is() {
    return std::holds_alternative<S>(state_.get());
  }

  // Declared first and so destroyed last, after the hubs, the watch ends and the task handle that
  // are used with it.
  async::Runtime runtime_{{.workers = 2}};
  std::shared_ptr<MediaHub> main_ = new_media_hub();
  std::shared_ptr<MediaHub> vertical_ = new_media_hub();
  std::string output_;
  async::WatchSender<bool> ingest_stop_;
  async::WatchSender<bool> stop_;
  async::WatchReceiver<CutState> state_;
  async::AbortHandle task_;
};

TEST_F(VerticalCutter, CutsTheMainStreamIntoTheVerticalHubAfterAnEncoderThatFails) {
  base::testing::LogCapture log;
  const CutConfig cut{.width = 180, .height = 320, .fps = 30, .kbps = 400};
  // The first encoder name is one FFmpeg doesn't have, so reaching Running proves that the cutter
  // moved on to the second.
  start({ffmpeg_path(), {{"h264_not_here", "your graphics card"}, {"libx264", "the processor"}}, output_, cut});
  EXPECT_TRUE(eventually([&] { return state_is<cut_state::Waiting>(); }));
  testing::begin_clip_stream(*main_, clip());
  testing::ClipPlayer player(main_, clip(), 0);
  // The limit is longer than the usual 20 seconds because a failed FFmpeg start comes before the
  // one that works.
  ASSERT_TRUE(eventually([&] { return state_is<cut_state::Running>(); }, 30s));
  EXPECT_EQ(std::get<cut_state::Running>(state_.get()), (cut_state::Running{"libx264", "the processor"}));
  EXPECT_EQ(log.count("vertical cut: encoder didn't start, trying the next encoder=h264_not_here"), 1U);
  // A keyframe interval can be measured only between two keyframes, so this waits for flowing
  // video and not just for a header with the right size.
  ASSERT_TRUE(eventually([&] {
    const auto s = hub_stream_stats(*vertical_);
    return s.width == 180U && s.height == 320U && s.keyframe_interval_ms.has_value();
  })) << "the vertical picture arrives in its hub at the cut's size";
  hub_end_stream(*main_);
  EXPECT_TRUE(eventually([&] { return state_is<cut_state::Waiting>(); }, 10s)) << "the stream's end ends FFmpeg";
  EXPECT_TRUE(eventually([&] { return !vertical_->stream_state().get().active; }, 10s));
}

TEST_F(VerticalCutter, AnFfmpegThatCantRunLeavesItsReasonUntilTheStreamEnds) {
  struct Case {
    std::string program;
    std::string reason;
  };
  // The first program doesn't exist, so starting it gives the system's message. The second starts
  // and exits with a failure but prints nothing, so there is no last line to quote. With a single
  // encoder in the list, nothing is left to try after either.
  const Case cases[] = {
      {"/nonexistent/ffmpeg", "ffmpeg couldn't start: No such file or directory"},
      {"/bin/false", "The vertical picture stopped (ffmpeg ended without saying why)."},
  };
  // The stream begins once, before either cutter, and goes on through both cases, so each cutter
  // finds it already active.
  testing::begin_clip_stream(*main_, clip());
  for (const auto& c : cases) {
    start({c.program, {{"libx264", "the processor"}}, output_, CutConfig{}});
    ASSERT_TRUE(eventually([&] { return state_is<cut_state::Failed>(); }, 10s)) << c.program;
    EXPECT_EQ(std::get<cut_state::Failed>(state_.get()).reason, c.reason);
    // The stream is still active, so the stop is what ends this cutter. It must be over before the
    // next start replaces its stop sender and handle.
    stop_.send(true);
    ASSERT_TRUE(task_.wait_until_finished(5s));
  }
}

}  // namespace
}  // namespace corvalith::golive
