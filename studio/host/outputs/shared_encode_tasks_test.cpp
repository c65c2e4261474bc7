// The recording and the stream on one encode, on a real engine on lavapipe with
// FFmpeg listening as the RTMP server: a stream started during a recording rides on
// its encoder and the other way round, each stops without the other, what the
// server got is H.264 and the file plays; settings that can't share give two
// encodes; and the refusals of the shared starts.
#include "studio/host/outputs/shared_encode_tasks.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "golive/testing/peers.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/own_engine/own_streams.hpp"
#include "studio/testing/scratch_folder.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// The one source has the size of the 320 by 180 canvas the fixture sets up, and the scene refers
// to it by its name, so the two names must stay equal.
constexpr std::string_view kCollection = R"({"current_program_scene":"Live","current_scene":"Live","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"color":4278190335,"width":320,"height":180}},
  {"id":"scene","versioned_id":"scene","name":"Live","settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})";

// The condition is tried before the clock, so one that already holds returns without sleeping. The
// limit is looked at only after a failed try, and a slow condition can therefore run past it.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Only standard output is collected and the exit status is dropped. A command that can't run gives
// an empty string, which then fails the caller's check for the expected text.
std::string command_output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) out += line;
  ::pclose(pipe);
  return out;
}

// The path stands in single quotes for the shell, so it must not contain one itself.
std::string probe(const std::filesystem::path& file, const std::string& entries) {
  return command_output("ffprobe -v error -show_entries " + entries + " -of csv=p=0 '" + file.string() +
                        "' 2>/dev/null");
}

// The FFmpeg video encoders this process runs: children fed raw pictures.
int video_encoder_children() {
  int count = 0;
  const auto self = std::to_string(::getpid());
  std::error_code ec;
  // With an error code given, a folder that can't be opened yields an empty walk and the count
  // stays 0 instead of an exception ending the test.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    // The fourth field of a process's stat is its parent's id. Entries of /proc that aren't
    // processes, or have just ended, fail the reads and are passed over.
    if (!(stat >> pid >> name >> state >> parent) || parent != self) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::stringstream text;
    text << cmdline.rdbuf();
    // The arguments in cmdline are separated by zero bytes; searching the std::string goes past
    // them, where a C string would end after the program's name.
    if (text.str().find("rawvideo") != std::string::npos) ++count;
  }
  return count;
}

// Needs a stage in the state. No running engine also counts as 0 outputs.
std::size_t engine_outputs(StudioState& state) {
  auto engine = running_engine(*state.stage);
  return engine ? (*engine)->status().outputs.size() : 0;
}

// A file that doesn't exist yet counts as 0 bytes, so the tests can poll a path before the writer
// has made it.
std::uint64_t bytes_in(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

// Gives each test a stage, settings under which recording and stream can share an encode, and
// FFmpeg servers to stream to. The tests go through start_recording and start_stream on the one
// `state`, then judge the result from outside: by the engine's output count, the encoder processes
// and the bytes in the files. listen() has to come before each stream, since its answer is the
// address the stream needs.
class SharedEncode : public ::testing::Test {
 protected:
  void SetUp() override {
    state.stage = testing::stage_of(kCollection, {320, 180, 30});
    auto settings = studio_settings_default();
    settings.width = 320;
    settings.height = 180;
    settings.fps = 30;
    settings.video_kbps = 800;
    // One of the values sharing rests on: the test of settings that can't share changes it to
    // "high" and gets two encodes.
    settings.record_quality = "stream";
    settings.record_format = "mkv";
    // The files are read as written: no remux job is left running past the test's state.
    settings.record_remux = false;
    settings.record_folder = (folder.path() / "recordings").string();
    state.settings = settings;
  }
  // Runs after a failed ASSERT as well, so outputs a test left going are taken from the state
  // before the fixture's members are destroyed.
  void TearDown() override { (void)take_studio_outputs(state); }

  // An `ffmpeg -listen 1` server writing what it receives into `received`.
  StreamStart listen() {
    // Each call picks a port of its own, so a test can start one server after another without
    // meeting the last one's socket.
    const std::string address = "rtmp://127.0.0.1:" + std::to_string(golive::testing::free_port()) + "/live";
    // The server copies the streams without encoding them again, so the codec probed in the
    // received file is the one that was sent.
    auto server = ziroraraz::ChildProcess::start(
        {"/usr/bin/ffmpeg",
         {"-hide_banner", "-loglevel", "error", "-listen", "1", "-f", "flv", "-i", address + "/key", "-c", "copy", "-f",
          "flv", received.string()}});
    EXPECT_TRUE(server) << (server ? "" : server.error());
    if (server) servers.push_back(std::move(*server));
    std::this_thread::sleep_for(300ms);  // FFmpeg binds its port
    // The key is kept apart from the address here, while the server above listens on the two
    // joined by a slash.
    return {.server = address, .key = "key"};
  }

  // Must stay ahead of `received`, whose initializer uses it; members are destroyed in reverse, so
  // the folder also goes last.
  testing::ScratchFolder folder;
  std::filesystem::path received = folder.path() / "received.flv";
  StudioState state;
  std::vector<ziroraraz::ChildProcess> servers;
};

// Walks through one chain in which each state builds on the last: a stream joins a recording and
// leaves, another joins and outlives the recording, then a new recording joins that stream and
// outlives it. Through all of it the engine is to hold a single output, until the last holder
// stops.
TEST_F(SharedEncode, TheStreamRidesOnTheRecordingsEncoderAndEachEndsAlone) {
  auto recording = start_recording(state);
  ASSERT_TRUE(recording) << recording.error();
  const std::filesystem::path file = (*recording)["file"].get<std::string>();
  // Waits until the recording's encoder runs before the stream comes, so that the stream meets a
  // recording in progress.
  ASSERT_TRUE(wait_until([&] { return video_encoder_children() == 1; }));

  auto stream = start_stream(state, listen());
  ASSERT_TRUE(stream) << stream.error();
  EXPECT_TRUE(state.stream_output->shares_encoder());
  EXPECT_EQ(engine_outputs(state), 1U) << "one engine output carries both";
  ASSERT_TRUE(wait_until([&] { return bytes_in(received) > 20000; })) << "the server receives the stream";
  // The stream's bitrate starts a new encoder that takes over from the old one.
  EXPECT_TRUE(wait_until([&] { return video_encoder_children() == 1; })) << "one video encode";

  stop_stream(state);
  // With -listen FFmpeg takes one connection and exits when it closes, so this shows that the
  // stream disconnected, and the received file is finished before it is probed.
  EXPECT_TRUE(servers.back().wait_for(10s)) << "the server ends once the stream has gone";
  EXPECT_TRUE(probe(received, "stream=codec_name").contains("h264")) << "the server got H.264";
  ASSERT_TRUE(state.recording && state.recording->active()) << "the recording goes on";
  // shares_encoder() speaks of the present: once the stream has left, the recording holds the
  // output alone again.
  EXPECT_FALSE(state.recording->shares_encoder());
  // Measured after the stream has stopped, so the growth awaited next can't be from pictures
  // written while it still ran.
  const auto size = bytes_in(file);
  EXPECT_TRUE(wait_until([&] { return bytes_in(file) > size + 2000; })) << "the file still grows";

  // A stream again, and the recording ends under it: the stream goes on alone.
  received = folder.path() / "again.flv";
  // listen() reads `received` when it is called, so the new name had to be set first; otherwise
  // this server would be given the first stream's file.
  ASSERT_TRUE(start_stream(state, listen()));
  EXPECT_EQ(engine_outputs(state), 1U);
  (void)stop_recording(state);
  EXPECT_TRUE(state.stream_output->active()) << "the stream goes on without the file";
  const auto streamed = bytes_in(received);
  EXPECT_TRUE(wait_until([&] { return bytes_in(received) > streamed + 2000; }));
  EXPECT_TRUE(probe(file, "stream=codec_name").contains("h264")) << "the recording plays";
  const auto frames = command_output("ffprobe -v error -count_packets -select_streams v -show_entries "
                                     "stream=nb_read_packets -of csv=p=0 '" + file.string() + "'");
  // At 30 pictures a second, 60 packets are two seconds of video. An empty answer from ffprobe
  // becomes 0 and fails here too.
  EXPECT_GT(std::atoi(frames.c_str()), 60) << "the file kept every picture across the stream's coming and going";

  // Now the recording rides on the stream's encoder.
  auto second = start_recording(state);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(state.recording->shares_encoder());
  // This output was begun by the first recording, which has stopped since; the stream kept it
  // going and the new file joins it.
  EXPECT_EQ(engine_outputs(state), 1U);
  // Checked without waiting, unlike after the stream's start: joining a file to a stream sets no
  // bitrate, so no second encoder has to hand over.
  EXPECT_EQ(video_encoder_children(), 1);
  const std::filesystem::path second_file = (*second)["file"].get<std::string>();
  EXPECT_TRUE(wait_until([&] { return bytes_in(second_file) > 2000; }));
  stop_stream(state);
  EXPECT_TRUE(state.recording->active());
  (void)stop_recording(state);
  // Both earlier stops left an output behind because the other record still held it; here nobody
  // does.
  EXPECT_EQ(engine_outputs(state), 0U) << "the last holder stopped the engine output";
  EXPECT_TRUE(probe(second_file, "stream=codec_name").contains("h264"));
}

// Each case changes one setting away from the sharing setup, then expects the stream to start all
// the same, with an engine output and an encoder process of its own.
TEST_F(SharedEncode, SettingsThatCantShareGiveTwoEncodes) {
  struct Case {
    const char* what;
    void (*change)(StudioSettings&);
  };
  const Case cases[] = {
      {"the recording's own quality", [](StudioSettings& s) { s.record_quality = "high"; }},
      {"the stream rescaled", [](StudioSettings& s) { s.scale = std::array<std::uint32_t, 2>{160, 90}; }},
      {"two sound tracks", [](StudioSettings& s) { s.record_tracks = {1, 2}; }},
  };
  const auto base = *state.settings;
  for (const auto& c : cases) {
    // Starts from the untouched base each time, so a case's change doesn't carry over and hide
    // which setting kept the encodes apart.
    auto settings = base;
    c.change(settings);
    state.settings = settings;
    ASSERT_TRUE(start_recording(state)) << c.what;
    auto stream = start_stream(state, listen());
    ASSERT_TRUE(stream) << c.what << ": " << stream.error();
    EXPECT_FALSE(state.stream_output->shares_encoder()) << c.what;
    EXPECT_EQ(engine_outputs(state), 2U) << c.what;
    EXPECT_TRUE(wait_until([&] { return video_encoder_children() == 2; })) << c.what;
    stop_stream(state);
    (void)stop_recording(state);
    (void)servers.back().wait_for(10s);
    // The next server is given the same path, and FFmpeg without -y doesn't simply overwrite a
    // file that exists.
    std::filesystem::remove(received);
  }
}

// Goes through the refusals on one live recording, so their order matters: after each the
// recording must still be fit for the next, and the case of a stopped one comes last.
TEST_F(SharedEncode, TheSharedStartsRefuseWhatTheyCantShare) {
  ASSERT_TRUE(start_recording(state));
  auto& rec = *state.recording;
  // The recording does run in this stage's engine, so the first check lets it through and the
  // refusal comes from its part.
  auto as_stream = record_on_stream_encoder(*state.stage, rec, folder.path() / "x.mkv");
  EXPECT_EQ(as_stream.error(), "Only a running stream's encoder can be shared with a recording.");
  auto bad_address = stream_on_recording_encoder(*state.stage, rec, PushSettings{.server = "rtmp://127.0.0.1"},
                                                 default_encoder_settings("obs_x264"));
  EXPECT_EQ(bad_address.error(),
            "Corvalith's own engine couldn't start: The server address is missing the part after the host (for "
            "example /live).");
  EXPECT_FALSE(rec.shares_encoder()) << "a refused start leaves the recording alone";

  // A stream record is no recording to ride on.
  auto hub_stream = start_shared_stream(rec, golive::new_media_hub(), default_encoder_settings("obs_x264"),
                                        state.stage->canvas);
  ASSERT_TRUE(hub_stream) << hub_stream.error();
  // The hub stream has an engine and is active, so what refuses it is that it's a stream's record.
  EXPECT_EQ(start_shared_stream(*hub_stream, golive::new_media_hub(), default_encoder_settings("obs_x264"),
                                state.stage->canvas)
                .error(),
            "Only a running recording's encoder can be shared with a stream.");
  hub_stream->stop();
  EXPECT_TRUE(rec.active());

  // Another collection's engine: the stage that holds the outputs isn't this one.
  auto other = testing::stage_of(kCollection, {320, 180, 30});
  // The other stage must have a running engine, or the refusals below would come from a missing
  // engine and not from a different one.
  ASSERT_TRUE(running_engine(*other));
  EXPECT_EQ(record_on_stream_encoder(*other, rec, folder.path() / "y.mkv").error(),
            "The stream runs in another collection.");
  EXPECT_EQ(stream_on_recording_encoder(*other, rec, golive::new_media_hub(), default_encoder_settings("obs_x264"))
                .error(),
            "The recording runs in another collection.");
  // After the stop even the recording's own stage answers with the collection sentence: the engine
  // comparison comes ahead of the test for a running recording.
  rec.stop();
  EXPECT_EQ(stream_on_recording_encoder(*state.stage, rec, golive::new_media_hub(),
                                        default_encoder_settings("obs_x264"))
                .error(),
            "The recording runs in another collection.");
}

// check_own_stream answers with the sound tracks to send or with a reason for refusing. The table
// tries the VOD track just outside both ends of 2 to 6 and on them, and encoder names in mixed
// case.
TEST(OwnStreamChecks, VodTracksAndEncodersTheOwnEngineServes) {
  const EncoderSupport all{[] { return true; }, [] { return true; }};
  const EncoderSupport none{[] { return false; }, [] { return false; }};
  const std::string prefix = "Corvalith's own engine doesn't do ";
  struct Case {
    std::string_view encoder;
    std::optional<std::uint8_t> vod;
    const EncoderSupport* support;
    std::string want;  // the reason, or the tracks as digits
  };
  // Track 1 comes first in every accepted answer and the VOD track follows, so track 2 gives "12",
  // track 6 gives "16" and no VOD track gives "1".
  const Case cases[] = {
      {"obs_x264", 1, &all, "a VOD track other than 2 to 6"},
      {"obs_x264", 7, &all, "a VOD track other than 2 to 6"},
      {"obs_x264", 2, &all, "12"},
      {"obs_x264", 6, &all, "16"},
      {"obs_x264", std::nullopt, &all, "1"},
      {"OBS_X264", std::nullopt, &none, "x264 or Lossless before FFmpeg is downloaded"},
      {"jim_svt_av1", std::nullopt, &all, "this encoder (ours is H.264 or HEVC on the Mac's hardware)"},
      {"jim_HeVc_nvenc", std::nullopt, &all, "HEVC on this system (ours does H.264 here so far)"},
  };
  for (const auto& c : cases) {
    const auto got = check_own_stream(c.encoder, c.vod, *c.support);
    std::string text;
    if (got) {
      for (auto t : *got) text += std::to_string(t);
    } else {
      // Only as many characters as `want` has are compared, so a reason may go on after the part
      // named in the table.
      text = got.error().text.substr(prefix.size(), c.want.size());
    }
    EXPECT_EQ(text, c.want) << c.encoder;
  }
}

}  // namespace
}  // namespace corvalith::studio
