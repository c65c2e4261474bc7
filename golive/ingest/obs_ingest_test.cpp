// OBS Studio 29 streaming into the local ingest (set up through its profile
// files, started with --startstreaming), the hub's stream forwarded by the
// RTMP client to FFmpeg listening, and what FFmpeg wrote read with ffprobe.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <future>
#include <thread>

#include "base/async/runtime.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/push/test_publisher.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Names the profile, the scene collection and their files. The paths, global.ini and the command
// line must agree on it, or OBS wouldn't load this setup.
constexpr const char* kName = "corvalith_ingest";

// OBS with a private HOME: one black 640x360 scene at 30 fps, x264 at
// 1,500 kb/s and AAC, streaming to `server` with `key` from its start.
testing::Peer start_obs(const fs::path& dir, const std::string& server, const std::string& key) {
  const fs::path config = dir / "home" / ".config";
  const fs::path obs = config / "obs-studio";
  const fs::path profile = obs / "basic" / "profiles" / kName;
  fs::create_directories(profile);
  fs::create_directories(obs / "basic" / "scenes");
  fs::create_directories(obs / "plugin_config" / "obs-websocket");
  fs::create_directories(dir / "runtime");
  // The XDG rules want the runtime folder open to its owner alone, and create_directories leaves
  // its mode to the umask.
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  const std::string name = kName;
  // Nobody is there to answer a dialog, so the first-run wizard and the question on exit are
  // turned off; either could hold up the start or the shutdown the test waits for.
  testing::write_text_file(obs / "global.ini",
                           "[General]\nFirstRun=true\nEnableAutoUpdates=false\nConfirmOnExit=false\n\n"
                           "[Basic]\nProfile=" + name + "\nProfileDir=" + name + "\nSceneCollection=" + name +
                               "\nSceneCollectionFile=" + name + "\nConfigOnNewProfile=false\n\n"
                               "[BasicWindow]\nPreviewEnabled=false\nSysTrayEnabled=false\n\n"
                               "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=false\n");
  testing::write_text_file(obs / "plugin_config" / "obs-websocket" / "config.json",
                           R"({"first_load": false, "server_enabled": false})");
  // Canvas and output have the same size, so nothing is scaled. The test expects this size and
  // frame rate in the hub's figures and in the written file, so change them together.
  testing::write_text_file(profile / "basic.ini",
                           "[General]\nName=" + name +
                               "\n\n[Video]\nBaseCX=640\nBaseCY=360\nOutputCX=640\nOutputCY=360\nFPSType=0\n"
                               "FPSCommon=30\n\n[Output]\nMode=Simple\n\n[SimpleOutput]\nVBitrate=1500\n"
                               "ABitrate=128\nStreamEncoder=x264\nPreset=veryfast\n");
  // The custom service type takes any server URL. `server` and `key` go into the JSON as they are,
  // so they must hold no quotes or backslashes.
  testing::write_text_file(profile / "service.json", R"({"type": "rtmp_custom", "settings": {"server": ")" + server +
                                                         R"(", "key": ")" + key + R"(", "use_auth": false}})");
  // The file's name must be the SceneCollectionFile of global.ini, and "Main" must name the scene
  // source, which has no items.
  testing::write_text_file(obs / "basic" / "scenes" / (name + ".json"),
                           R"({"name": ")" + name + R"(", "current_scene": "Main", "current_program_scene": "Main",
  "scene_order": [{"name": "Main"}], "groups": [], "quick_transitions": [], "transitions": [],
  "current_transition": "Fade", "transition_duration": 300, "modules": {},
  "sources": [{"id": "scene", "versioned_id": "scene", "name": "Main", "settings": {"items": [], "id_counter": 0}}]})");
  // The shell writes its own pid to the file passed as `$0`, then `exec` turns that same process
  // into OBS with the remaining arguments. So obs.pid names OBS itself and not xvfb-run, which
  // matters for the signal at the end. Rendering is done in software because the virtual display
  // has no graphics card behind it.
  return testing::Peer(
      {"env", "HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + config.string(),
       "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "LIBGL_ALWAYS_SOFTWARE=1", "QT_QPA_PLATFORM=xcb",
       "xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", "sh", "-c", R"(echo $$ > "$0"; exec obs "$@")",
       (dir / "obs.pid").string(), "--multi", "--collection", name, "--profile", name, "--disable-missing-files-check",
       "--startstreaming"},
      dir / "obs.log");
}

// OBS 29 shuts down cleanly on SIGINT; xvfb-run ends with it.
int interrupt_obs(const fs::path& dir, testing::Peer& peer) {
  std::ifstream in(dir / "obs.pid");
  pid_t pid = 0;
  // Without a readable positive pid nothing is sent: kill() takes 0 and negative numbers as
  // process groups, and 0 would hit the test's own. The wait below then runs into its limit.
  if (in >> pid && pid > 0) ::kill(pid, SIGINT);
  return peer.wait_exit(30s);
}

// Sends what a hub carries to an RTMP server, from the subscription's headers
// and its first keyframe on, until the stream ends; the video frames sent.
async::Task<std::expected<long, std::string>> forward(RtmpTarget target, HubSubscription sub) {
  // "copy" is the stream name in the URL FFmpeg listens on.
  auto c = co_await testing::publish_to(std::move(target), "copy");
  if (!c) co_return std::unexpected(c.error());
  // The codec headers go first, at timestamp 0, since the receiver can't decode frames without
  // them and the publisher may have sent them before this subscription began. One the hub hasn't
  // seen yet is null and skipped.
  for (const auto& [type, header] : {std::pair{9, sub.video_header}, std::pair{8, sub.audio_header}}) {
    if (!header) continue;
    auto sent = co_await testing::send_tag(*c, static_cast<std::uint8_t>(type), 0, view_of(header));
    if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
  }
  bool started = false;
  long frames = 0;
  for (;;) {
    auto next = sub.ring.recv();
    auto got = co_await std::move(next);
    if (!got) co_return std::unexpected(std::string("the hub's ring failed"));
    const HubMessage& m = **got;
    // Leaves the loop instead of returning, so that the publish is still finished properly below.
    if (std::holds_alternative<hub_message::End>(m)) break;
    std::optional<std::pair<std::uint8_t, const hub_message::Video*>> video;
    if (const auto* v = std::get_if<hub_message::Video>(&m)) {
      // In an FLV tag with H.264 the second byte is the packet type, and 0 marks the decoder
      // configuration rather than a picture.
      const bool header = v->tag->size() > 1 && (*v->tag)[1] == 0;
      started = started || v->keyframe;
      // Pictures before the first keyframe refer to ones this receiver never got, so they are
      // dropped. A header passes even then, as later frames may depend on it.
      if (!started && !header) continue;
      // Headers aren't pictures, and counting them would put the total above the frames ffprobe
      // finds.
      if (!header) ++frames;
      auto sent = co_await testing::send_tag(*c, 9, v->ts_ms, view_of(v->tag));
      if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
    } else if (const auto* a = std::get_if<hub_message::Audio>(&m); a != nullptr && started) {
      // Sound waits for the first keyframe too, so both tracks start together; timestamps pass
      // unchanged, which keeps them in step.
      auto sent = co_await testing::send_tag(*c, 8, a->ts_ms, view_of(a->tag));
      if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
    }
  }
  // Tells the receiver that the stream is over before the socket closes. The result of this send
  // is ignored, as every frame has been sent by then.
  rtmp::ClientResult finish = c->session.finish_publishing();
  auto send_finish = send_session_result(*c, std::move(finish));
  (void)co_await std::move(send_finish);
  co_await close_push_stream(std::move(c->stream));
  co_return frames;
}

TEST(ObsIngest, Obs29PublishesIntoTheIngestAndItsStreamIsForwardedWhole) {
  if (testing::command_output("command -v obs; command -v xvfb-run").find("xvfb-run") == std::string::npos) {
    GTEST_SKIP() << "OBS Studio or xvfb-run isn't installed";
  }
  const testing::TempFolder temp("obs-ingest");
  async::Runtime runtime({.workers = 2});
  const auto hub = new_media_hub();
  auto bound = bind_ingest_server(runtime.executor(), 0, "obs-secret", hub);
  ASSERT_TRUE(bound);
  // Read before the server is moved into the loop.
  const std::string ingest_url = ingest_rtmp_url(bound->listener);
  // The sender must stay in scope for the whole test: the accept loop also stops when its owner is
  // gone.
  auto [stop_tx, stop_rx] = async::watch(false);
  async::spawn(runtime.executor(), "ingest under test", ingest_accept_loop(std::move(*bound), std::move(stop_rx)));

  const auto port = testing::free_port();
  const fs::path out = temp / "got.flv";
  // With `-listen 1` FFmpeg is the server and takes a single publisher. `-c copy` writes the
  // frames without encoding them again, so their number can be compared exactly.
  testing::Peer ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-listen", "1", "-i",
                        "rtmp://127.0.0.1:" + std::to_string(port) + "/live/copy", "-c", "copy", "-f", "flv",
                        out.string()},
                       temp / "ffmpeg.log");
  // The forwarder connects once and doesn't retry, so FFmpeg has to be listening before it starts.
  ASSERT_TRUE(testing::wait_for_listen_socket(port));

  testing::Peer obs = start_obs(temp.path(), ingest_url, "obs-secret");
  // Generous, since OBS has to start under a virtual display with software rendering before it
  // publishes.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!hub->stream_state().get().active && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(hub->stream_state().get().active) << "OBS didn't publish; its log: " << (temp / "obs.log");
  auto target = parse_rtmp_server_url("rtmp://127.0.0.1:" + std::to_string(port) + "/live");
  ASSERT_TRUE(target);
  // block_on holds its thread until the stream ends, while this one has to go on and interrupt
  // OBS, so the forwarder gets a thread of its own. It subscribes only now that the hub is active.
  auto forwarded = std::async(std::launch::async, [&] {
    return async::block_on(runtime.executor(), forward(*target, subscribe_hub(*hub)));
  });
  std::this_thread::sleep_for(10s);
  EXPECT_EQ(hub_stream_stats(*hub).width, 640U);
  // Starts the chain the rest waits for: OBS leaves, the ingest ends the hub's stream, the
  // forwarder gets End and finishes its publish, and FFmpeg closes its file and exits.
  EXPECT_EQ(interrupt_obs(temp.path(), obs), 0);
  ASSERT_EQ(forwarded.wait_for(10s), std::future_status::ready) << "the hub's stream didn't end with OBS's";
  auto frames = forwarded.get();
  // Two layers: the outer one tells whether the task ran to its end, the inner one holds the frame
  // count or the forwarder's error.
  ASSERT_TRUE(frames);
  ASSERT_TRUE(*frames) << frames->error();
  // The file is complete only once FFmpeg has exited, so this comes before ffprobe.
  EXPECT_EQ(ffmpeg.wait_exit(10s), 0);
  stop_tx.send(true);

  const auto probe = testing::ffprobe(out);
  EXPECT_EQ(probe.codec("video"), "h264");
  EXPECT_EQ(probe.codec("audio"), "aac");
  const auto* v = probe.stream("video");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["width"].get<int>(), 640);
  EXPECT_EQ((*v)["height"].get<int>(), 360);
  EXPECT_EQ(probe.frames("video"), **frames) << "every frame forwarded arrived";
  // Ten seconds at 30 fps are 300 frames; 270 leaves one second for the wait until a keyframe.
  EXPECT_GT(**frames, 270) << "about ten seconds at 30 fps";
  // Ten seconds, less the wait for the first key frame after the forward joins.
  EXPECT_GT(probe.duration(), 8.0);
}

}  // namespace
}  // namespace corvalith::golive
