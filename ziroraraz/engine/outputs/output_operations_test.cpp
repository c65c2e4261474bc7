// Operations on running outputs through the engine's handle, with real FFmpeg
// encoders on a small canvas: a recording that takes a stream on and lets it go, a
// stream that records beside itself, a live picture change, an output pointed at
// another scene, the keep-awake marks, and the refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "base/json/json.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// "Main" is red, "Other" blue.
constexpr std::string_view kScenes = R"({
  "current_program_scene": "Main",
  "sources": [
    {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":160,"height":90}},
    {"id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":160,"height":90}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Red","id":1}]}},
    {"id":"scene","name":"Other","settings":{"items":[{"name":"Blue","id":1}]}}
  ]})";

// Gathers the tags a stream sends. The sink runs on the output's own thread while the test reads,
// so both sides take the lock, and it holds a plain pointer to the log, which has to outlive it.
struct TagLog {
  std::mutex lock;
  std::vector<StreamTag> tags;
  PacketSink sink() {
    return [this](const StreamTag& t) {
      std::lock_guard g(lock);
      tags.push_back(t);
    };
  }
  std::size_t size() {
    std::lock_guard g(lock);
    return tags.size();
  }
  // Video sequence headers (AVC, key frame, packet type 0) seen so far.
  std::size_t video_headers() {
    std::lock_guard g(lock);
    // The size test comes first so that there is a second byte to read. An encoder opens with such
    // a header, so a live change of encoder takes the count from 1 to 2.
    return static_cast<std::size_t>(std::ranges::count_if(tags, [](const StreamTag& t) {
      return t.kind == 0 && t.data.size() > 1 && t.data[0] == 0x17 && t.data[1] == 0x00;
    }));
  }
};

// The keep-awake hook's calls in the order they came, each an epoch and its flag.
struct Marks {
  std::mutex lock;
  std::vector<std::pair<std::uint64_t, bool>> seen;
  // Returns a copy, so a test compares it without holding the lock.
  std::vector<std::pair<std::uint64_t, bool>> all() {
    std::lock_guard g(lock);
    return seen;
  }
};

template <typename F>
bool wait_for(F&& done, int ms = 10000) {
  // The default 10000 ms makes 500 tries 20 ms apart. The time done() itself takes isn't counted,
  // and a limit under 20 ms skips the loop, leaving the single check below.
  for (int i = 0; i < ms / 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, for what came true during the final sleep.
  return done();
}

// Starts a fresh engine for each test, on a 160 x 90 canvas at 30 pictures a second with both
// scenes loaded, so output ids and keep-awake epochs don't carry over from one test to the next.
class OutputOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("CORVALITH_AV_FFMPEG_ENCODER", "libx264", 0);
    EngineParams params;
    params.width = 160;
    params.height = 90;
    params.fps = 30;
    EngineServices services;
    // apply_keep_awake passes a mark on only when its epoch is above the last one applied, so the
    // epochs gathered here only rise.
    services.keep_awake = [this](std::uint64_t epoch, bool awake) {
      std::lock_guard g(marks.lock);
      marks.seen.emplace_back(epoch, awake);
    };
    auto started = start_engine(params, {}, {}, std::move(services));
    ASSERT_TRUE(started) << engine_error_text(started.error());
    engine = std::move(*started);
    auto document = json::parse_value(kScenes);
    ASSERT_TRUE(document);
    ASSERT_TRUE(engine->apply_engine_graph(*document).empty());
  }

  // Declared ahead of the engine and so destroyed after it: the hook writes here for as long as
  // the engine can call it.
  Marks marks;
  std::unique_ptr<MediaEngine> engine;
  TempDir dir;
};

// Success reads as an empty text, so one comparison covers both outcomes and prints the refusal
// when it fails.
std::string text_of(const std::expected<void, EngineError>& r) { return r ? "" : engine_error_text(r.error()); }

TEST_F(OutputOperations, ARecordingTakesAStreamOnLetsItGoAndShowsAnotherScene) {
  const auto path = dir / "show.mkv";
  auto id = engine->start_output({.kind = OutputTarget::Kind::Record, .path = path.string()}, {});
  ASSERT_TRUE(id) << engine_error_text(id.error());
  EXPECT_EQ(marks.all(), (std::vector<std::pair<std::uint64_t, bool>>{{1, true}})) << "a recording keeps it awake";

  TagLog log;
  ASSERT_EQ(text_of(engine->attach_stream(*id, log.sink())), "");
  ASSERT_TRUE(wait_for([&] { return log.video_headers() >= 1 && log.size() > 10; }));
  {
    // The stream starts on its own time line with its headers, whatever the file holds.
    std::lock_guard g(log.lock);
    EXPECT_EQ(log.tags.front().kind, 0U);
    EXPECT_EQ(log.tags.front().data.at(1), 0x00);
    EXPECT_LT(log.tags.front().timestamp_ms, 100U);
  }
  // The first attach turned the engine's record from Record to Stream. The check reads that record
  // under the lock and refuses before any work reaches the output's thread, so the running stream
  // keeps its sink.
  EXPECT_EQ(text_of(engine->attach_stream(*id, log.sink())), "only a recording can take a stream on");

  // The file is still open, so this succeeds and the record is a recording again. The call waits
  // for the output's thread to drop the sink, which makes the count taken next final.
  ASSERT_EQ(text_of(engine->end_output_stream(*id)), "");
  const auto after_end = log.size();
  ASSERT_EQ(text_of(engine->set_output_scene(*id, "Other")), "");
  // An equal scene returns early, before the frame jobs are drained or the taps touched.
  EXPECT_EQ(text_of(engine->set_output_scene(*id, "Other")), "") << "the scene it shows already";
  // About 21 pictures at 30 a second: time for a stray tag to show up, and for blue pictures to
  // reach the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(log.size(), after_end) << "the sink let go gets nothing more";
  EXPECT_EQ(engine->output_failure_text(*id), std::nullopt);
  EXPECT_TRUE(engine->output_encode_ms(*id).has_value());
  ASSERT_TRUE(engine->stop_output(*id));
  // Two entries for the whole run: taking the stream on and letting it go changed no flag, since a
  // stream and an open recording file each keep the system awake.
  EXPECT_EQ(marks.all(), (std::vector<std::pair<std::uint64_t, bool>>{{1, true}, {2, false}}));

  const auto probe = ffprobe(path);
  const auto* v = stream_of(probe, "video");
  ASSERT_TRUE(v) << json::value_to_text(probe);
  // The packet count also gives the index of the last picture, frames - 1, which was taken after
  // the change of scene.
  const auto frames = static_cast<int>(number_of(*v, "nb_read_packets"));
  ASSERT_GE(frames, 20) << "the file went on through the stream's coming and going";
  const auto red = decode_rgb_frame(path, 0, 160, 90);
  const auto blue = decode_rgb_frame(path, frames - 1, 160, 90);
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());
  // Bytes 0 and 2 are the red and blue of the first pixel. The bounds of 200 and 60 leave room for
  // what lossy encoding does to a pure colour.
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[2], 60);
  EXPECT_LT(blue[0], 60);
  EXPECT_GT(blue[2], 200);
}

TEST_F(OutputOperations, AStreamRecordsBesideItselfAndEndsHalfByHalf) {
  TagLog log;
  OutputTarget stream{.kind = OutputTarget::Kind::Stream};
  stream.sink = log.sink();
  auto id = engine->start_output(stream, {});
  ASSERT_TRUE(id) << engine_error_text(id.error());
  const auto path = dir / "beside.mp4";
  // The file joins the stream's running encoder; the output keeps its id and its kind, so the
  // stream's sink isn't touched.
  ASSERT_EQ(text_of(engine->share_recording_encoder(*id, path.string())), "");
  EXPECT_EQ(text_of(engine->share_recording_encoder(*id, (dir / "again.mp4").string())), "this output records already");
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(path) && std::filesystem::file_size(path) > 0; }));
  // About 24 pictures at 30 a second, well over the 10 packets the file is checked for at the end.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  ASSERT_EQ(text_of(engine->end_output_recording(*id)), "");
  const auto streamed = log.size();
  ASSERT_TRUE(wait_for([&] { return log.size() > streamed + 5; })) << "the stream goes on without the file";
  // The refusal comes after the sink is dropped and the record turned into a recording, and
  // on_running_output stores that record even when the work fails.
  EXPECT_EQ(text_of(engine->end_output_stream(*id)), "the output had no recording left to go on with");
  // Pausing looks the output up first, so an empty text here proves that the engine still holds
  // it.
  EXPECT_EQ(text_of(engine->pause_recording(*id, true)), "") << "the output is still there for the caller to stop";
  ASSERT_TRUE(engine->stop_output(*id));
  // Ending the file left the stream to keep the system awake. Once the stream went too, neither
  // was left, so the flag changed only once more.
  EXPECT_EQ(marks.all(), (std::vector<std::pair<std::uint64_t, bool>>{{1, true}, {2, false}}));

  const auto probe = ffprobe(path);
  const auto* v = stream_of(probe, "video");
  ASSERT_TRUE(v) << json::value_to_text(probe);
  EXPECT_GE(number_of(*v, "nb_read_packets"), 10) << json::value_to_text(probe);
}

TEST_F(OutputOperations, ALiveStreamChangesItsPictureToANewEncoder) {
  TagLog log;
  OutputTarget stream{.kind = OutputTarget::Kind::Stream};
  stream.sink = log.sink();
  // Half the canvas would be 80 x 45, but 45 is odd, so the height is 46.
  auto id = engine->start_output(stream, {.width = 80, .height = 46});
  ASSERT_TRUE(id) << engine_error_text(id.error());
  // The first encoder's header has to be in before the change, or the second header couldn't be
  // put down to the new encoder.
  ASSERT_TRUE(wait_for([&] { return log.video_headers() == 1 && log.size() > 10; }));
  // Twice the size and every second picture. The swap is queued and the taps changed under one
  // hold of the engine's lock, so no picture meets an encoder of the other size.
  ASSERT_EQ(text_of(engine->change_stream_picture(*id, 160, 90, 2, {})), "");
  ASSERT_TRUE(wait_for([&] { return log.video_headers() == 2; })) << "the new encoder sends its own header";
  const auto changed = log.size();
  ASSERT_TRUE(wait_for([&] { return log.size() > changed + 5; }));
  EXPECT_EQ(engine->output_failure_text(*id), std::nullopt) << "every picture reached an encoder of its size";
  ASSERT_TRUE(engine->stop_output(*id));
}

TEST_F(OutputOperations, AStreamCarriesItsExtraQualitiesAsTracksOfTheirOwn) {
  TagLog log;
  OutputTarget stream{.kind = OutputTarget::Kind::Stream};
  stream.sink = log.sink();
  OutputRequest request;
  request.extra_qualities = {{.width = 80, .height = 46, .kbps = 300}, {.width = 64, .height = 36, .kbps = 200}};
  auto id = engine->start_output(stream, request);
  ASSERT_TRUE(id) << engine_error_text(id.error());
  // Each quality's track opens with its own sequence start (Enhanced RTMP, track 1, 2).
  auto starts = [&] {
    std::lock_guard g(log.lock);
    std::set<int> tracks;
    for (const auto& t : log.tags) {
      // 0x96 marks an extended key-frame tag in multitrack form, and the 0x00 after it one track's
      // sequence start. Four bytes of codec name follow, which puts the track's number at index 6.
      if (t.kind == 0 && t.data.size() > 7 && t.data[0] == 0x96 && t.data[1] == 0x00) tracks.insert(t.data[6]);
    }
    return tracks;
  };
  ASSERT_TRUE(wait_for([&] { return starts() == std::set<int>{1, 2}; }));
  EXPECT_EQ(text_of(engine->change_stream_picture(*id, 160, 90, 1, {})),
            "a stream sending several qualities (Twitch Enhanced Broadcasting) can't change its picture while live");
  ASSERT_TRUE(engine->stop_output(*id));
  EXPECT_EQ(engine->output_failure_text(*id), std::nullopt);

  // Each list breaks one rule: five entries where 4 are allowed, an odd width of 81, a bitrate of
  // 0.
  const std::vector<std::vector<ExtraQuality>> bad = {
      std::vector<ExtraQuality>(5, ExtraQuality{.width = 80, .height = 46, .kbps = 300}),
      {{.width = 81, .height = 46, .kbps = 300}},
      {{.width = 80, .height = 46, .kbps = 0}},
  };
  for (const auto& qualities : bad) {
    OutputRequest r;
    r.extra_qualities = qualities;
    OutputTarget s{.kind = OutputTarget::Kind::Stream};
    EXPECT_EQ(engine_error_text(engine->start_output(s, r).error()),
              "extra qualities: at most 4, even sides and a bitrate each");
    // A recording ignores the list.
    auto recording = engine->start_output({.kind = OutputTarget::Kind::Record, .path = (dir / "q.mkv").string()}, r);
    // The same list that was refused for a stream. Each pass writes to q.mkv, so the recording is
    // stopped before the next pass opens it.
    ASSERT_TRUE(recording) << engine_error_text(recording.error());
    ASSERT_TRUE(engine->stop_output(*recording));
  }
}

TEST_F(OutputOperations, RefusalsNameWhatIsWrong) {
  using Op = std::function<std::expected<void, EngineError>()>;
  auto& e = *engine;
  // No output has been started yet, so 7 is unknown. The wording depends on each operation's
  // short_not_found, and the scene "Nowhere" is refused before the output is looked for.
  const std::vector<std::pair<Op, std::string>> unknown = {
      {[&] { return e.split_recording(7, (dir / "x.mp4").string()); }, "there's no output 7"},
      {[&] { return e.add_chapter_mark(7, "a"); }, "there's no output 7"},
      {[&] { return e.end_output_recording(7); }, "there's no output 7"},
      {[&] { return e.share_recording_encoder(7, (dir / "x.mp4").string()); }, "there's no output 7"},
      {[&] { return e.set_output_scene(7, "Other"); }, "there's no output 7"},
      {[&] { return e.pause_recording(7, true); }, "no such output"},
      {[&] { return e.end_output_stream(7); }, "no such output"},
      {[&] { return e.attach_stream(7, {}); }, "no such output"},
      {[&] { return e.change_stream_picture(7, 160, 90, 1, {}); }, "no such output"},
      {[&] { return e.set_output_scene(7, "Nowhere"); }, "there's no scene called \"Nowhere\""},
      // The picture's sides are checked before the output is looked for.
      {[&] { return e.change_stream_picture(7, 0, 90, 1, {}); },
       "a stream's picture needs even sides and a rate divisor of 1 or more"},
      {[&] { return e.change_stream_picture(7, 160, 91, 1, {}); },
       "a stream's picture needs even sides and a rate divisor of 1 or more"},
      {[&] { return e.change_stream_picture(7, 160, 90, 0, {}); },
       "a stream's picture needs even sides and a rate divisor of 1 or more"},
  };
  for (const auto& [op, want] : unknown) EXPECT_EQ(text_of(op()), want);
  // Checked outside the table because it returns a bool on success and doesn't fit Op.
  EXPECT_EQ(engine_error_text(e.set_output_bitrate(7, 100).error()), "there's no output 7");
  EXPECT_EQ(e.output_failure_text(7), std::nullopt);
  EXPECT_EQ(e.output_encode_ms(7), std::nullopt);

  auto id = e.start_output({.kind = OutputTarget::Kind::Record, .path = (dir / "r.mp4").string()}, {});
  ASSERT_TRUE(id) << engine_error_text(id.error());
  // The output is looked up before the bitrate is judged, so this refusal needs one that runs.
  EXPECT_EQ(engine_error_text(e.set_output_bitrate(*id, 0).error()), "the bitrate must be above 0");
  // Refused on the record's kind, before a new encoder is opened.
  EXPECT_EQ(text_of(e.change_stream_picture(*id, 160, 90, 1, {})), "only a stream's picture can change while it runs");
  ASSERT_TRUE(e.stop_output(*id));
}

}  // namespace
}  // namespace corvalith::ziroraraz
