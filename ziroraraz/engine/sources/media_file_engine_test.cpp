// A media file in a scene, through the engine handle: the file FFmpeg made plays on
// the program picture once the scene shows it, answers its position and commands,
// and a file that isn't there is left out with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

EngineParams small_canvas() {
  EngineParams p;
  p.width = 64;
  p.height = 36;
  p.fps = 30;
  return p;
}

struct Clip {
  // Declared before file, which is built from it. The name depends only on the process, so two
  // Clips must not live at the same time: the first to go would delete the other's files.
  fs::path dir = fs::temp_directory_path() / ("corvalith-media-" + std::to_string(::getpid()));
  fs::path file = dir / "red-then-blue.mkv";
  // 0.5 s red, then 0.5 s blue, with a tone.
  Clip() {
    fs::create_directories(dir);
    const auto cmd = "ffmpeg -v error -y -f lavfi -i 'color=c=red:s=64x36:r=25:d=0.5' -f lavfi -i "
                     "'color=c=blue:s=64x36:r=25:d=0.5' -f lavfi -i 'sine=f=440:d=1' -filter_complex "
                     "'[0:v][1:v]concat=n=2:v=1[v]' -map '[v]' -map 2:a -c:v ffv1 -c:a pcm_s16le '" +
                     file.string() + "'";
    // EXPECT rather than ASSERT, as ASSERT returns from the function and can't be used in a
    // constructor.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  ~Clip() {
    // With an error code remove_all reports a failed delete there instead of throwing, which in a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

json::Value collection(const fs::path& file, bool looping) {
  // The colour 4278255360 is 0xFF00FF00, full alpha and full green, which reads the same in RGBA
  // and BGRA order. Green at the centre therefore means that the clip on top isn't drawn.
  const std::string text = R"({"current_program_scene":"S","sources":[
    {"id":"color_source_v3","name":"Back","settings":{"color":4278255360,"width":64,"height":36}},
    {"id":"ffmpeg_source","name":"Clip","settings":{"local_file":")" +
                           file.string() + R"(","hw_decode":false,"looping":)" + (looping ? "true" : "false") + R"(}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Back","id":1},{"name":"Clip","id":2}]}}]})";
  auto v = json::parse_value(text);
  EXPECT_TRUE(v);
  // The function returns a value, so it can't ASSERT; a failed parse is recorded and an empty
  // value goes on to the caller.
  return v ? *v : json::Value();
}

SourceId id_of(MediaEngine& engine, const std::string& name) {
  // The engine's state is shared with its threads, so it is read under its lock. An unknown name
  // makes at() throw, which fails the test.
  std::lock_guard guard(engine.shared()->lock);
  return engine.shared()->state.source_ids_by_name.at(name).first;
}

// The centre pixel's colour as the strongest channel: 'r', 'g' or 'b'.
char centre(MediaEngine& engine) {
  auto img = engine.program_picture();
  if (!img) return '?';
  // Rows of four-byte pixels; at 64x36 the centre starts at byte (18 * 64 + 32) * 4 = 4,736.
  const auto* p = img->bytes.data() + (static_cast<std::size_t>(img->height / 2) * img->width + img->width / 2) * 4;
  if (p[0] > 200 && p[1] < 60 && p[2] < 60) return 'r';
  if (p[1] > 200 && p[0] < 60 && p[2] < 60) return 'g';
  if (p[2] > 200 && p[0] < 60 && p[1] < 60) return 'b';
  if (p[0] > 200 && p[1] > 200 && p[2] > 200) return 'w';
  return '?';
}

template <typename Pred>
bool within(std::chrono::milliseconds limit, Pred pred) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // Looks once more after the limit, so a change during the last sleep still counts.
  return pred();
}

TEST(MediaFileInEngine, PlaysInTheSceneAndAnswersItsCommands) {
  Clip clip;
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  const auto left_out = engine.apply_engine_graph(collection(clip.file, false));
  ASSERT_TRUE(left_out.empty()) << left_out.front();
  const auto id = id_of(engine, "Clip");

  // Shown by the scene, the file opens and its pictures cover the green background in order.
  EXPECT_TRUE(within(3s, [&] { return centre(engine) == 'r'; }));
  // Blue can only follow red in this clip, so seeing both in turn shows that the pictures come in
  // order.
  EXPECT_TRUE(within(3s, [&] { return centre(engine) == 'b'; }));
  const auto pos = engine.media_position(id);
  // 255 is the state given for a source that isn't a media file, as the next test checks.
  EXPECT_NE(pos.state, 255);
  // The clip lasts 0.5 + 0.5 = 1 s; a tenth of a second either way is allowed for.
  EXPECT_NEAR(static_cast<double>(pos.length_ns), 1e9, 1e8);

  // It ends without looping and its picture is cleared: the background shows again.
  EXPECT_TRUE(within(3s, [&] { return centre(engine) == 'g'; }));
  EXPECT_EQ(engine.media_position(id).state, static_cast<std::uint8_t>(MediaState::Ended));

  // Restarted, it plays from the start again.
  ASSERT_TRUE(engine.media_control(id, MediaCommand::Restart, 0));
  EXPECT_TRUE(within(3s, [&] { return centre(engine) == 'r'; }));
  ASSERT_TRUE(engine.media_control(id, MediaCommand::Pause, 0));
  // Polled, so the test doesn't depend on the pause having taken effect when the command returns.
  EXPECT_TRUE(within(2s, [&] { return engine.media_position(id).state == static_cast<std::uint8_t>(MediaState::Paused); }));
}

TEST(MediaFileInEngine, RefusalsNameTheSourceOrThePath) {
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  const fs::path missing = fs::temp_directory_path() / "corvalith-no-such-clip.mkv";
  const auto left_out = engine.apply_engine_graph(collection(missing, true));
  // Only the clip is refused; the colour and the scene are still applied, which is why \"Back\"
  // can be looked up below.
  ASSERT_EQ(left_out.size(), 1U);
  EXPECT_EQ(left_out[0], "Clip: " + missing.string() + " isn't there");

  const auto back = id_of(engine, "Back");
  const auto refused = engine.media_control(back, MediaCommand::Play, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(engine_error_text(refused.error()), "source " + std::to_string(back) + " isn't a media file");
  EXPECT_EQ(engine.media_position(back).state, 255);
  // An id that no source has gives the same answer rather than an error.
  EXPECT_EQ(engine.media_position(9999).state, 255);
}

TEST(MediaFileInEngine, AStingerPlaysOverTheCutAndGoesAtItsEnd) {
  Clip clip;
  // Put into the clip's directory, so it is deleted along with it.
  const auto tone = clip.dir / "tone.wav";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'sine=d=0.2' '" + tone.string() + "'").c_str()), 0);
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  auto graph = json::parse_value(R"({"current_program_scene":"A","sources":[
    {"id":"color_source_v3","name":"Back","settings":{"color":4278255360,"width":64,"height":36}},
    {"id":"color_source_v3","name":"Paper","settings":{"color":4294967295,"width":64,"height":36}},
    {"id":"scene","name":"A","settings":{"items":[{"name":"Back","id":1}]}},
    {"id":"scene","name":"B","settings":{"items":[{"name":"Paper","id":1}]}}]})");
  ASSERT_TRUE(graph);
  ASSERT_TRUE(engine.apply_engine_graph(*graph).empty());
  EXPECT_TRUE(within(2s, [&] { return centre(engine) == 'g'; }));

  // The two refused calls come first, while A is on air; the check of \"from\" below then also
  // shows that they didn't change the scene.
  const auto no_scene = engine.start_stinger("C", clip.file.string(), 500);
  ASSERT_FALSE(no_scene);
  EXPECT_EQ(engine_error_text(no_scene.error()), "there's no scene called \"C\"");
  const auto sound_only = engine.start_stinger("B", tone.string(), 100);
  ASSERT_FALSE(sound_only);
  EXPECT_EQ(engine_error_text(sound_only.error()), "a stinger needs a video with a picture");

  // The switch at 500 ms falls where the clip turns from red to blue, halfway through its 1 s.
  ASSERT_TRUE(engine.start_stinger("B", clip.file.string(), 500));
  {
    // The lock ends with this block, before the polling below, so the engine isn't held up while
    // the test waits for its picture.
    std::lock_guard guard(engine.shared()->lock);
    const auto& st = engine.shared()->state.stinger;
    ASSERT_TRUE(st);
    EXPECT_EQ(st->from, "A");
    EXPECT_EQ(st->switch_ns - st->start_ns, 500'000'000U);
    EXPECT_NEAR(static_cast<double>(st->end_ns - st->start_ns), 1e9, 1e8);
    // The new scene counts as on air as soon as the stinger starts, although the video still
    // covers the picture.
    EXPECT_EQ(engine.shared()->state.on_air_scene, "B");
  }
  // The video covers the change, then the new scene shows and the video's source is gone.
  EXPECT_TRUE(within(3s, [&] { return centre(engine) == 'r'; }));
  // White is the colour of scene B. The video has only red and blue, so white at the centre means
  // that it is no longer drawn.
  EXPECT_TRUE(within(3s, [&] { return centre(engine) == 'w'; }));
  // Declared after the engine, so at the end of the test the lock is given back before the engine
  // is destroyed.
  std::lock_guard guard(engine.shared()->lock);
  EXPECT_FALSE(engine.shared()->state.stinger);
  EXPECT_FALSE(engine.shared()->state.sources.contains(kStingerSourceId));
}

TEST(MediaFileInEngine, AVisualizerShowsTheBarsOfTheSoundItNames) {
  Clip clip;
  const auto tone = clip.dir / "tone.wav";
  // The 5 s tone is longer than the 4 s of waiting below, and it loops as well.
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'sine=f=550:d=5' '" + tone.string() + "'").c_str()), 0);
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  auto graph = json::parse_value(R"({"current_program_scene":"S","sources":[
    {"id":"ffmpeg_source","name":"Tone","settings":{"local_file":")" + tone.string() + R"(","looping":true}},
    {"id":"corvalith_visualizer","name":"Bars","settings":{"source":"Tone","bars":8,"width":64,"height":36}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Tone","id":1},{"name":"Bars","id":2}]}}]})");
  ASSERT_TRUE(graph);
  const auto left_out = engine.apply_engine_graph(*graph);
  ASSERT_TRUE(left_out.empty()) << left_out.front();
  const auto bars = id_of(engine, "Bars");
  // Silent, each bar is a 2-pixel stub; the tone raises one well above that.
  auto tallest = [&] {
    const auto img = engine.source_picture(bars, 64, 36);
    if (!img) return 0;
    int best = 0;
    for (std::uint32_t x = 0; x < 64; ++x) {
      int h = 0;
      // Byte 3 of a pixel is its alpha, so h is the number of mostly opaque pixels in column x;
      // where a bar stands on a clear ground, that is its height.
      for (std::uint32_t y = 0; y < 36; ++y) h += img->bytes[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3] > 128;
      best = std::max(best, h);
    }
    return best;
  };
  // 12 of the 36 rows is six times the silent stub, so the stubs alone can't pass.
  EXPECT_TRUE(within(4s, [&] { return tallest() > 12; })) << "tallest bar " << tallest();
}

}  // namespace
}  // namespace corvalith::ziroraraz
