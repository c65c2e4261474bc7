// The engine streams through the desktop's Studio host on a real GTK main loop
// under an Xvfb of the test's own, into FFmpeg listening as the RTMP server: the
// stream goes on and off through the engine's client, holds the collection while
// it runs, and what FFmpeg received plays back (ffprobe). Then the refusals, and
// an SRT destination that the Studio sends itself to srt-live-transmit.
#include "apps/desktop/studio/desktop_studio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "store/secrets/secret_store.hpp"
#include "engine/studio_host/outputs/outputs_guard.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "golive/testing/peers.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "ziroraraz/process/child_process.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

// The local ingest as the go-live start-up leaves it, without its server.
void open_ingest(const engine::Engine& engine, const std::string& address, const std::string& key) {
  // Only an address and a key are put in place. A test that wants the stream to arrive runs its
  // own receiver there, and the refusal tests pass an address that is malformed or has no
  // listener.
  engine.golive().ingest_address.set(address);
  (void)engine.secrets().set(engine::kIngestKeyEntry, key);
}

using namespace std::chrono_literals;

// Fill covers the whole 320x180 canvas. write_vertical_collection inserts into this text by
// position, so it must keep starting with the opening brace and ending with the bracket and brace
// that close the sources and the object.
constexpr const char* kCollection =
    R"({"current_program_scene":"Live","current_scene":"Live","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",)"
    R"("settings":{"color":4278190335,"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Live",)"
    R"("settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})";

// Returns everything ffprobe prints, one line per stream, or an empty string if it can't be run.
// The entries go into the command unquoted, so a caller can append options: "stream=height
// -select_streams v:0" asks for the first video stream's height only.
std::string probe(const std::filesystem::path& file, const std::string& entries) {
  const std::string command =
      "ffprobe -v error -show_entries " + entries + " -of csv=p=0 '" + file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) out += line;
  ::pclose(pipe);
  return out;
}

// Null for an error of another kind. The pointer leads into the given error, so the result that
// holds it must stay alive while it is used.
const engine::ActionError* action_of(const engine::EngineError& e) {
  const auto* a = e.as<engine::EngineError::Action>();
  return a ? &a->error : nullptr;
}

class DesktopStreamingTest : public engine::testing::EngineTest {
 protected:
  // A saved collection and a profile of `profile_members` (a JSON object's inside).
  void write_studio(const std::string& profile_members) {
    // profile_members lands between a comma and the closing brace, so it must not be empty, nor
    // begin or end with a comma.
    testing::write_studio_file(data_.path(), store::LibraryKind::Collections, "untitled", kCollection);
    testing::write_studio_file(data_.path(), store::LibraryKind::Profiles, "untitled",
                               R"({"width":320,"height":180,"fps":30,)" + profile_members + "}");
    store::save_studio_library(data_.path(), store::default_library());
    // An ASSERT in a helper leaves only the helper. The test is marked as failed, but its own body
    // goes on.
    ASSERT_TRUE(store::wait_for_saves(5s));
  }

  // The collection with the vertical canvas on, showing a scene of its own.
  void write_vertical_collection() {
    std::string collection = kCollection;
    // Position 1 is just behind the opening brace, and the inserted member brings its own comma
    // for the one that follows.
    collection.insert(1, R"("corvalith":{"vertical":{"on":true,"current_scene":"Tall","scene_order":[{"name":"Tall"}]}},)");
    // The text ends in "]}", so two characters from the end is the place right before the bracket
    // that closes the sources. The size is taken after the first insertion, and the new scene
    // begins with the comma that separates it from the last source.
    collection.insert(collection.size() - 2,
                      R"(,{"id":"scene","versioned_id":"scene","name":"Tall","settings":{"id_counter":1,)"
                      R"("items":[{"name":"Fill","id":1,"visible":true}]}})");
    // This replaces the collection that write_studio saved under the same name, so it has to be
    // called after write_studio.
    testing::write_studio_file(data_.path(), store::LibraryKind::Collections, "untitled", collection);
    ASSERT_TRUE(store::wait_for_saves(5s));
  }

  // Runs `body` on a thread of its own while the GTK loop runs here; the first
  // failed check's name, or empty.
  template <class Body>
  std::string with_studio(Body body) {
    testing::GtkOnXvfb gtk;
    // Returned as text like any failed check, so the caller's comparison with the empty string
    // reports it. The body hasn't run in that case.
    if (!gtk.ready()) return "no Xvfb or no GTK";
    auto loop = std::make_shared<GtkWindowLoop>();
    auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data_.path(), {}});
    // From here the engine's calls, such as studio_set_streaming, reach the same host that the
    // body questions directly.
    engine::set_studio_host(*engine_, host);
    std::string failure;
    testing::run_beside_gtk_main(*loop, [&] {
      // A body returns at its first fatal check, and the close still follows, so a failed test
      // doesn't leave its Studio open when the loop ends.
      body(*host, testing::first_failure_into(failure));
      (void)run(host->close());
    });
    loop->end();
    return failure;
  }

  // An `ffmpeg -listen 1` RTMP server writing what it receives to `<id>.flv`, and
  // the custom destination that streams to it with the key "key-<id>".
  golive::DestinationConfig listening_destination(const std::string& id) {
    // The id ties the parts together. For "wide" the server listens at the address with
    // "/key-wide" behind it and writes wide.flv, while the destination has the bare address and
    // finds "key-wide" in the secret golive_dest_wide.
    const std::string address = "rtmp://127.0.0.1:" + std::to_string(golive::testing::free_port()) + "/live";
    // Paths are kept in the order of the calls, and both_receive and the final probes count on it:
    // files_[0] belongs to the first destination made, files_[1] to the second.
    files_.push_back(data_.path() / (id + ".flv"));
    // The streams are copied and not encoded again, so what ffprobe finds in the file is what the
    // Studio sent.
    auto server = ziroraraz::ChildProcess::start(
        {"/usr/bin/ffmpeg",
         {"-hide_banner", "-loglevel", "error", "-listen", "1", "-f", "flv", "-i", address + "/key-" + id, "-c", "copy",
          "-f", "flv", files_.back().string()}});
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. A
    // server that didn't start is left out of servers_, but its path stays in files_.
    EXPECT_TRUE(server) << (server ? "" : server.error());
    if (server) servers_.push_back(std::move(*server));
    EXPECT_TRUE(engine_->secrets().set("golive_dest_" + id, "key-" + id));
    // Canvas and quality keep their defaults here; a test that needs others changes the returned
    // copy before saving it.
    golive::DestinationConfig d;
    d.id = id;
    d.kind = golive::DestinationKind::Custom;
    d.url = address;
    d.enabled = true;
    return d;
  }

  // Go-live's tasks end, and each listener with its publisher gone.
  void expect_golive_and_listeners_end() {
    // The shutdown comes first because a listener ends only when its publisher has gone. It
    // returns the number of tasks still running after the limit, so zero is the good answer.
    EXPECT_EQ(engine::golive_shutdown(*engine_, 5s), 0U) << "every go-live task ended";
    for (auto& server : servers_) EXPECT_TRUE(server.wait_for(10s)) << "the server ends once its publisher has gone";
  }

  // Both servers' files past the sizes that show they receive.
  bool both_receive(std::uintmax_t first, std::uintmax_t second, std::chrono::milliseconds limit) {
    return wait_until(
        [&] {
          // On an error file_size returns the largest possible number, which would pass the size
          // test. The error codes are therefore checked too, and a file that doesn't exist yet
          // counts as not received. Both files must be in files_ before this is called.
          std::error_code a, b;
          return std::filesystem::file_size(files_[0], a) > first && !a &&
                 std::filesystem::file_size(files_[1], b) > second && !b;
        },
        limit);
  }

  // Asks done at once and then every 50 ms until it is true or the limit has passed. The limit is
  // looked at only between two questions, so a slow done can run past it. The steady clock keeps
  // changes of the system time out of it.
  template <class Done>
  static bool wait_until(Done done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // Declared first and so destroyed last: the folder outlives the entries of servers_, whose
  // processes write into it.
  store::testing::TempFolder data_;
  std::vector<std::filesystem::path> files_;
  std::vector<ziroraraz::ChildProcess> servers_;
};

TEST_F(DesktopStreamingTest, TheEngineStreamsIntoAnRtmpServerAndHoldsTheCollectionWhileLive) {
  // Trying again every second, up to 20 times, covers a receiver that isn't listening yet when the
  // stream goes out.
  write_studio(R"("reconnect":true,"reconnect_every_s":1,"reconnect_tries":20)");
  const auto port = golive::testing::free_port();
  const auto received = data_.path() / "received.flv";
  const std::string address = "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
  // The receiver listens under the key sk_test, the same one that open_ingest hands to the engine
  // further down. It is started early so that it is up by then.
  auto receiver = ziroraraz::ChildProcess::start(
      {"/usr/bin/ffmpeg",
       {"-hide_banner", "-loglevel", "error", "-listen", "1", "-f", "flv", "-i", address + "/sk_test", "-c", "copy",
        "-f", "flv", received.string()}});
  ASSERT_TRUE(receiver) << receiver.error();

  auto& eng = *engine_;
  const auto failure = with_studio([&](DesktopStudio& host, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    // Nothing to stream into yet: the local ingest isn't there.
    auto early = run(engine::studio_set_streaming(eng, true));
    // error() may be read only when there is no value, so an unexpected success becomes a null
    // pointer and fails the check below.
    const auto* off = early ? nullptr : action_of(early.error());
    check(off != nullptr && off->code == "golive_off" && off->message == "Corvalith's local stream server isn't running.",
          "no ingest: golive_off");
    // The flag is checked after each failure as well as after success, because other parts of the
    // engine read it to tell whether the Studio streams.
    check(!eng.studio_streaming().get(), "a failed first start leaves the flag down");

    open_ingest(eng, address, "sk_test");
    auto started = run(engine::studio_set_streaming(eng, true));
    if (!check(started && started->is_object() && (*started)["active"] == true, "start")) return;
    check(eng.studio_streaming().get(), "streaming is raised");
    check(!started->contains("also"), "nothing else was asked to follow");

    // Live at the server: the push sends and the engine encodes. The server's
    // file can begin a moment after the stream does: 5 s on air leave it more
    // than 2 s.
    bool flowing = false;
    // Up to 300 rounds of 50 ms, so about 15 seconds and the time of the calls. Bytes and seconds
    // must both pass: the bytes show that data goes out, the seconds that enough of it will be in
    // the file.
    for (int i = 0; i < 300 && !flowing; ++i) {
      auto s = run(host.group_status());
      flowing = s && s->is_object() && (*s)["bytes"].get<std::uint64_t>() > 20000 && (*s)["seconds"].get<double>() > 5;
      if (!flowing) std::this_thread::sleep_for(50ms);
    }
    check(flowing, "the stream flows");
    // A second start reports the running stream and changes nothing.
    auto again = run(engine::studio_set_streaming(eng, true));
    // More than 3 seconds can only be the stream already running, as a new one would count from
    // near zero.
    check(again && (*again)["active"] == true && (*again)["seconds"].get<double>() > 3, "a second start reports it");

    // The switch is refused in two places, each tried by itself: the engine's guard answers with
    // the code studio_busy, the host with a plain sentence.
    auto guarded = run(engine::refuse_while_outputs_active(eng, "scene collections"));
    check(!guarded && action_of(guarded.error()) && action_of(guarded.error())->code == "studio_busy",
          "the guard refuses a switch while streaming");
    auto switched = run(host.switch_collection());
    check(!switched && switched.error() == "Stop streaming and recording before changing scene collections.",
          "the Studio refuses the switch itself");

    // After the stop, flag, guard and status are each asked again, so that nothing still holds the
    // collection once the stream is gone.
    auto stopped = run(engine::studio_set_streaming(eng, false));
    check(stopped && stopped->is_null(), "stop answers null");
    check(!eng.studio_streaming().get(), "streaming is lowered");
    check(run(engine::refuse_while_outputs_active(eng, "scene collections")).has_value(), "idle after the stop");
    auto status = run(host.group_status());
    check(status && status->is_null(), "no stream left");
  });
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(receiver->wait_for(10s)) << "the server ends once the publisher has gone";
  // ffprobe prints the fields in its own order, the codec's name before its type, although the
  // request names them the other way round.
  EXPECT_EQ(probe(received, "stream=codec_type,codec_name"), "h264,video\naac,audio\n");
  // atof makes 0 of an empty answer, so a file that can't be probed fails this comparison. The
  // stream ran for over 5 seconds, which leaves a wide margin above 2.
  EXPECT_GT(std::atof(probe(received, "format=duration").c_str()), 2.0);
}

TEST_F(DesktopStreamingTest, StartsThatCantGoOutAnswerTheirSentences) {
  // Reconnection off: the first refused connection ends the push.
  write_studio(R"("reconnect":false)");
  auto& eng = *engine_;
  const auto failure = with_studio([&](DesktopStudio& host, auto check) {
    // Asked of the host directly and before it is opened, so the error is the Studio's plain
    // sentence without the engine's words around it.
    auto closed = run(host.start_stream("rtmp://127.0.0.1/live", "k", {}));
    check(!closed && closed.error() == "Start the Studio first.", "no Studio open");
    if (!check(run(host.ensure_open()).has_value(), "open")) return;

    // One address with the wrong scheme and one that ends at the host. Both are refused by the
    // start itself, before anything is sent.
    const std::pair<const char*, const char*> bad[] = {
        {"http://127.0.0.1/live", "The server address must start with rtmp:// or rtmps://."},
        {"rtmp://127.0.0.1", "The server address is missing the part after the host (for example /live)."},
    };
    for (const auto& [server, sentence] : bad) {
      open_ingest(eng, server, "k");
      auto refused = run(engine::studio_set_streaming(eng, true));
      const auto* a = refused ? nullptr : action_of(refused.error());
      // The engine puts its own opening before the Studio's sentence and answers with status 422,
      // so the whole text is compared and not just a part.
      check(a != nullptr && a->message == std::string("Corvalith's own engine couldn't start: ") + sentence &&
                a->status == 422,
            server);
      check(!eng.studio_streaming().get(), "a refused start leaves the flag down");
    }

    // Nobody listens on the port: the start goes out, then the push fails.
    const auto port = golive::testing::free_port();
    open_ingest(eng, "rtmp://127.0.0.1:" + std::to_string(port) + "/live", "k");
    // The start succeeds because the address is well formed. The refused connection comes later
    // and shows only in the status, which is why the loop below asks for it.
    auto started = run(engine::studio_set_streaming(eng, true));
    if (!check(started.has_value(), "the start itself goes out")) return;
    json::Value status;
    // Up to about 10 seconds. If no failure turns up, status stays null and the is_object test
    // below fails the check.
    for (int i = 0; i < 200; ++i) {
      auto s = run(host.group_status());
      if (s && s->is_object() && s->contains("failed")) {
        status = *s;
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    // The sentence names the host without its port, and reason repeats error word for word.
    check(status.is_object() && status["active"] == false && status["failed"] == true &&
              status["error"] == "Couldn't reach 127.0.0.1." && status["reason"] == status["error"],
          "the push failed");
    // A failed stream is still there to be stopped, and stopping it must not be an error.
    check(run(engine::studio_set_streaming(eng, false)).has_value(), "the stop after a failure");
  });
  EXPECT_EQ(failure, "");
}

// Two destinations of different qualities: the Studio runs an encode group for
// each, each into its own hub, and each server receives its own picture.
TEST_F(DesktopStreamingTest, TwoEncodeGroupsReachTwoServersEachAtItsOwnSize) {
  write_studio(R"("reconnect":true,"reconnect_every_s":1,"reconnect_tries":20)");
  golive::GoLiveConfig config = golive::go_live_config_default();
  config.destinations.push_back(listening_destination("wide"));
  auto small = listening_destination("small");
  // "wide" keeps the default quality. This one asks for half the canvas in each direction, 160x90
  // instead of 320x180, and the difference is what makes a second group necessary.
  small.quality = golive::CustomQuality{.width = 160, .height = 90, .fps = 30, .kbps = 400};
  config.destinations.push_back(small);
  // The destinations are saved before the start-up runs, and each test that uses go-live's session
  // keeps this order.
  ASSERT_TRUE(engine::put_setting(engine_->store(), "golive", config));
  run(engine::golive_startup(engine_, 0));

  auto& eng = *engine_;
  // Counts the destinations whose health says live. A row without any health yet counts as not
  // live.
  auto live_rows = [&] {
    int live = 0;
    for (const auto& d : engine::golive_status_view(eng).destinations) {
      if (d.health && std::holds_alternative<golive::destination_state::Live>(d.health->state)) ++live;
    }
    return live;
  };
  const auto failure = with_studio([&](DesktopStudio& host, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    auto started = run(engine::studio_set_streaming(eng, true));
    if (!check(started && (*started)["active"] == true, "the Studio streams through its encode groups")) return;
    // Asked without waiting, as both groups are there once the start has answered.
    check(eng.golive().live_groups.read([](const auto& g) { return g.size(); }) == 2, "two groups run");
    // The destinations connect after the start has returned, so this has to wait, where the group
    // count above doesn't.
    check(wait_until([&] { return live_rows() == 2; }, 30s), "both destinations go live");
    // The second limit is lower because the small picture is sent at only 400 kbps.
    check(both_receive(20000, 5000, 20s), "both servers receive");
    check(run(engine::studio_set_streaming(eng, false)).has_value(), "stop");
    // The stop returns before the destinations have all ended, so their list is polled until it is
    // empty, and only then are the groups checked.
    check(wait_until([&] { return eng.golive().running.read([](const auto& r) { return r.empty(); }); }, 15s),
          "the destinations stop with their groups");
    check(eng.golive().live_groups.read([](const auto& g) { return g.empty(); }), "no group is left");
  });
  EXPECT_EQ(failure, "");
  expect_golive_and_listeners_end();
  // The default quality follows the canvas height of 180, the custom one gives 90. The servers
  // have ended by now, so both files are complete.
  EXPECT_EQ(probe(files_[0], "stream=height -select_streams v:0"), "180\n");
  EXPECT_EQ(probe(files_[1], "stream=height -select_streams v:0"), "90\n");
}

TEST_F(DesktopStreamingTest, AVerticalDestinationReceivesTheVerticalCanvas) {
  write_studio(R"("reconnect":true,"reconnect_every_s":1,"reconnect_tries":20)");
  write_vertical_collection();
  golive::GoLiveConfig config = golive::go_live_config_default();
  config.destinations.push_back(listening_destination("wide"));
  auto tall = listening_destination("tall");
  tall.canvas = golive::DestinationCanvas::Vertical;
  // An upright size, so that a picture taken from the wide canvas by mistake couldn't pass for it.
  tall.quality = golive::CustomQuality{.width = 180, .height = 320, .fps = 30, .kbps = 400};
  config.destinations.push_back(tall);
  ASSERT_TRUE(engine::put_setting(engine_->store(), "golive", config));
  run(engine::golive_startup(engine_, 0));

  auto& eng = *engine_;
  const auto failure = with_studio([&](DesktopStudio& host, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    auto started = run(engine::studio_set_streaming(eng, true));
    if (!check(started && (*started)["active"] == true, "the Studio streams")) return;
    check(both_receive(20000, 5000, 30s), "both servers receive");
    check(run(engine::studio_set_streaming(eng, false)).has_value(), "stop");
  });
  EXPECT_EQ(failure, "");
  expect_golive_and_listeners_end();
  EXPECT_EQ(probe(files_[0], "stream=width,height -select_streams v:0"), "320,180\n");
  // Width and height are both asked for here, since 180x320 against 320x180 is the proof that each
  // server got its own canvas.
  EXPECT_EQ(probe(files_[1], "stream=width,height -select_streams v:0"), "180,320\n");
}

// No go-live session (the vertical destination has no key yet, so nothing is
// planned for it): the Studio's own stream into the ingest brings its vertical
// picture along under the main key and "v", and the stop ends both.
TEST_F(DesktopStreamingTest, WithoutASessionTheVerticalPictureFollowsTheStudiosStreamIntoTheIngest) {
  write_studio(R"("reconnect":true,"reconnect_every_s":1,"reconnect_tries":20)");
  write_vertical_collection();
  // One server takes both streams and records each under its key, so the two pictures can be told
  // apart afterwards.
  golive::testing::Nginx nginx(data_.path() / "nginx");
  ASSERT_TRUE(nginx.up());
  golive::GoLiveConfig config = golive::go_live_config_default();
  golive::DestinationConfig tall;
  tall.id = "tall";
  tall.kind = golive::DestinationKind::Custom;
  // Nothing has to answer at this address, as the destination isn't streamed to in this test. It
  // only has to be enabled and vertical.
  tall.url = "rtmp://127.0.0.1:1/live";
  tall.enabled = true;
  tall.canvas = golive::DestinationCanvas::Vertical;
  config.destinations = {tall};
  // The configuration is set straight in the engine's state and golive_startup isn't run, so the
  // ingest is the one that open_ingest names below.
  engine::set_golive_config(engine_->golive(), config);

  auto& eng = *engine_;
  open_ingest(eng, "rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app", "sk_test");
  const auto received = [&](const std::string& key) {
    // The error code matters as in both_receive: a recording that doesn't exist yet would
    // otherwise report a huge size.
    std::error_code ec;
    return std::filesystem::file_size(nginx.recording(key), ec) > 20000 && !ec;
  };
  const auto failure = with_studio([&](DesktopStudio& host, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    auto started = run(engine::studio_set_streaming(eng, true));
    if (!check(started && (*started)["active"] == true, "the Studio streams directly")) return;
    check(!started->contains("also"), "the vertical stream started with it");
    check(!engine::golive_session_active(eng.golive()), "no session");
    // The vertical stream uses the main key with "v" behind it, so sk_test brings sk_testv along.
    check(wait_until([&] { return received("sk_test") && received("sk_testv"); }, 30s), "both reach the server");
    auto live = run(host.stats());
    check(live && (*live)["vertical_stream"].is_object(), "the Studio reports its vertical stream");

    // Only the one stop is called; the checks after it show that the vertical stream ends along
    // with the main one.
    check(run(engine::studio_set_streaming(eng, false)).has_value(), "stop");
    auto after = run(host.stats());
    check(after && (*after)["vertical_stream"].is_null(), "the vertical stream stopped");
    auto status = run(host.group_status());
    check(status && status->is_null(), "the main one stopped");
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(probe(nginx.recording("sk_test"), "stream=width,height -select_streams v:0"), "320,180\n");
  // Neither the profile nor the collection gives the vertical canvas a size here, so 1080x1920 is
  // the Studio's own default and no scaling by a destination.
  EXPECT_EQ(probe(nginx.recording("sk_testv"), "stream=width,height -select_streams v:0"), "1080,1920\n");
}

TEST_F(DesktopStreamingTest, AnSrtDestinationGoesOutFromTheStudiosStreamAndStopsWithIt) {
  write_studio(R"("reconnect":true,"reconnect_every_s":1,"reconnect_tries":20)");
  const auto srt_port = golive::testing::free_port(true);
  const auto got = data_.path() / "srt.ts";
  // exec replaces the shell with srt-live-transmit, so the later interrupt reaches the program
  // itself. It waits as the listener and writes what arrives to its standard output, which the
  // shell has sent into srt.ts.
  golive::testing::Peer listener({"sh", "-c", "exec srt-live-transmit -q 'srt://:" + std::to_string(srt_port) +
                                                  "?mode=listener' file://con > '" + got.string() + "'"});
  golive::GoLiveConfig config = golive::go_live_config_default();
  golive::DestinationConfig srt;
  srt.id = "srt";
  srt.kind = golive::DestinationKind::Custom;
  srt.name = "SRT relay";
  srt.url = "srt://127.0.0.1:" + std::to_string(srt_port) + "?latency=200";
  srt.enabled = true;
  config.destinations = {srt};
  ASSERT_TRUE(engine::put_setting(engine_->store(), "golive", config));
  run(engine::golive_startup(engine_, 0));

  auto& eng = *engine_;
  // Empty both when there is no such row and when the row has no health yet, so the callers treat
  // the two alike.
  auto row = [&]() -> std::optional<golive::DestinationStatus> {
    for (const auto& d : engine::golive_status_view(eng).destinations) {
      if (d.id == "srt") return d.health;
    }
    return std::nullopt;
  };
  auto running = [&] { return eng.golive().running.read([](const auto& r) { return r.contains("srt"); }); };
  // Inside this test the name hides the fixture's wait_until; it polls in the same way.
  auto wait_until = [](auto done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };
  const auto failure = with_studio([&](DesktopStudio& host, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    auto started = run(engine::studio_set_streaming(eng, true));
    if (!check(started && (*started)["active"] == true, "the Studio streams into go-live's ingest")) return;
    // Live alone isn't enough: the rate must be above zero too, which shows that the row is fed
    // with figures from the running output.
    const bool live = wait_until(
        [&] {
          auto h = row();
          return h && std::holds_alternative<golive::destination_state::Live>(h->state) && h->kbps > 0;
        },
        30s);
    check(live, "the SRT row shows live with its rate");
    const auto reasons = eng.golive().start_blocked_reasons.get();
    check(!reasons.contains("srt"), "nothing held it back");
    // The direct output goes by the destination's id, so the host can be asked for it under "srt".
    auto direct = run(host.direct_output_status("srt"));
    check(direct && direct->is_object() && (*direct)["active"] == true && (*direct)["bytes"].get<std::uint64_t>() > 0,
          "the Studio reports its direct output");
    const bool received = wait_until(
        [&] {
          std::error_code ec;
          // More than 100000 bytes at the listener's end shows that the data arrived, where the
          // checks above only show that the Studio sent it.
          return std::filesystem::file_size(got, ec) > 100000 && !ec;
        },
        20s);
    check(received, "bytes reach the SRT listener");

    auto stopped = run(engine::studio_set_streaming(eng, false));
    check(stopped.has_value(), "stop");
    // The destination ends some time after the stop has answered. Its direct output is asked for
    // only after that, when the answer must be null.
    check(wait_until([&] { return !running(); }, 15s), "the destination stops with the stream");
    auto gone = run(host.direct_output_status("srt"));
    check(gone && gone->is_null(), "no direct output is left");
  });
  EXPECT_EQ(failure, "");
  // Go-live is shut down before the listener is interrupted, and the file is probed last, when
  // neither side is writing to it any longer.
  EXPECT_EQ(engine::golive_shutdown(eng, 5s), 0U) << "every go-live task ended";
  listener.interrupt();
  EXPECT_EQ(golive::testing::ffprobe(got).codec("video"), "h264");
}

}  // namespace
}  // namespace corvalith::desktop
