// The engine through its handle, as the Studio uses it, on lavapipe: start, a scene
// collection applied, the program read back and its pixels checked, scenes switched
// with a transition, frame taps, the refusals, and the shutdown's deadlines.
#include "ziroraraz/engine/media_engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "base/async/thread_name.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/testing/log_capture.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// A document that doesn't parse fails the test with its text but doesn't end it: the caller then
// goes on with a default json::Value.
json::Value doc(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// The canvas has the size of the collection's Red source (320 x 180), so Red at the origin covers
// it and the positions in the document are also pixel positions in the program's picture.
EngineParams small_canvas() {
  EngineParams p;
  p.width = 320;
  p.height = 180;
  p.fps = 30;
  return p;
}

// Two scenes: a red background with a green box in the top-left quarter, two pictures
// (blue and yellow, 16 x 16) along the top right and a white text below the box; and
// a blue background. `@DIR@` is where the pictures are.
constexpr std::string_view kCollection = R"({
  "current_program_scene": "Main",
  "sources": [
    {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":320,"height":180}},
    {"id":"color_source_v3","name":"Green","settings":{"color":4278255360,"width":160,"height":90}},
    {"id":"color_source_v3","name":"Blue","settings":{"color":4294901760}},
    {"id":"image_source","name":"Picture 1","settings":{"file":"@DIR@/one.png"}},
    {"id":"image_source","name":"Picture 2","settings":{"file":"@DIR@/two.png"}},
    {"id":"text_ft2_source_v2","name":"Title","settings":{"text":"hello","font":{"face":"Sans","size":16}}},
    {"id":"scene","name":"Main","settings":{"items":[
      {"name":"Red","id":1},{"name":"Green","id":2,"pos":{"x":0,"y":0}},
      {"name":"Picture 1","id":3,"pos":{"x":200,"y":10}},{"name":"Picture 2","id":4,"pos":{"x":260,"y":10}},
      {"name":"Title","id":5,"pos":{"x":10,"y":110}}]}},
    {"id":"scene","name":"Other","settings":{"items":[{"name":"Blue","id":1}]}}
  ]})";

// Each pass searches again from the start of the text, so `dir` itself must not contain "@DIR@",
// or the loop would never end. The path goes into the JSON as it is, so it must hold no quote or
// backslash.
std::string collection_in(const std::filesystem::path& dir) {
  std::string text(kCollection);
  for (auto at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@")) {
    text.replace(at, 5, dir.string());
  }
  return text;
}

// A folder with one.png (blue) and two.png (yellow), 16 x 16, written by FFmpeg.
struct PictureFolder {
  std::filesystem::path path;
  PictureFolder() {
    // The process id keeps test programs running side by side apart. Within one process each
    // PictureFolder gets the same path, so two of them must not be alive at once: the first to go
    // would delete the other's pictures.
    path = std::filesystem::temp_directory_path() / ("corvalith-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    for (const auto& [name, colour] : {std::pair{"one.png", "0x0000FF"}, std::pair{"two.png", "0xFFFF00"}}) {
      // The command goes through the shell, hence the single quotes round the filter and the path.
      // `-y` overwrites a picture left by an earlier run instead of asking.
      const auto cmd = "ffmpeg -v error -y -f lavfi -i 'color=c=" + std::string(colour) +
                       ":s=16x16,format=rgb24' -frames:v 1 '" + (path / name).string() + "'";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
  }
  ~PictureFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Reads tightly packed rows of 4 bytes per pixel: (40, 40) in a 320 wide picture starts at byte
// (40 * 320 + 40) * 4 = 51360. Nothing checks the position, so x and y must lie inside the
// picture.
std::array<std::uint8_t, 4> pixel(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const auto* p = img.bytes.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The tolerance applies to each channel by itself, alpha included: with the default of 2, a wanted
// 255 accepts 253 and up.
void expect_near(std::array<std::uint8_t, 4> got, std::array<std::uint8_t, 4> want, int tolerance = 2) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

TEST(MediaEngine, StartRefusesABadCanvas) {
  struct Case {
    std::uint32_t w, h, fps;
  };
  // Each case breaks one thing in an otherwise accepted shape: an odd width, an odd height, a rate
  // of 0 and a rate of 241.
  for (const auto& c : {Case{1921, 1080, 30}, Case{1920, 1081, 30}, Case{1920, 1080, 0}, Case{1920, 1080, 241}}) {
    EngineParams p;
    p.width = c.w;
    p.height = c.h;
    p.fps = c.fps;
    auto engine = start_engine(p, {}, {});
    ASSERT_FALSE(engine);
    // A refused rate comes back as the same PictureSize error as a refused side, and it carries
    // only the two sides.
    EXPECT_EQ(engine.error(), EngineError(engine_errors::PictureSize{c.w, c.h}));
  }
  // With the ntsc flag, 30 frames per second become 30000/1001, about 29.97. This is worked out
  // from the parameters alone, without starting an engine.
  EngineParams ntsc = small_canvas();
  ntsc.ntsc = true;
  EXPECT_EQ(canvas_of(ntsc).rate_num, 30000U);
  EXPECT_EQ(canvas_of(ntsc).rate_den, 1001U);
}

TEST(MediaEngine, AppliesACollectionAndComposesTheProgramOnTheCard) {
  // Declared before the engine, so it is destroyed after it and the picture files exist for as
  // long as the engine runs.
  PictureFolder pictures;
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  const auto left_out = engine.apply_engine_graph(doc(collection_in(pictures.path)));
  const std::vector<std::string> want;
  EXPECT_EQ(left_out, want);
  EXPECT_EQ(engine.on_air_scene(), "Main");

  auto program = engine.program_picture();
  ASSERT_TRUE(program) << engine_error_text(program.error());
  ASSERT_EQ(program->width, 320U);
  ASSERT_EQ(program->height, 180U);
  // Green is 160 x 90 at the origin, so (40, 40) lies in it, while (240, 40) and (240, 150) lie
  // outside it and show Red. The documents' colours keep red in the lowest byte: 4278190335 is
  // 0xFF0000FF, opaque red.
  expect_near(pixel(*program, 40, 40), {0, 255, 0, 255});
  expect_near(pixel(*program, 240, 40), {255, 0, 0, 255});
  expect_near(pixel(*program, 240, 150), {255, 0, 0, 255});
  // Picture 1 covers x 200 to 215 and y 10 to 25, so (208, 18) is near its middle, away from
  // scaled edges; (268, 18) is the same spot in Picture 2, which starts at x 260.
  expect_near(pixel(*program, 208, 18), {0, 0, 255, 255});
  expect_near(pixel(*program, 268, 18), {255, 255, 0, 255});
  // The text draws white over the red below the box.
  int white = 0;
  // Scans 25 rows of 70 pixels from the title's position. The Red behind it has no green or blue,
  // so only the letters can pass 200 in all three channels; the low count of 20 leaves room for
  // different fonts.
  for (std::uint32_t y = 110; y < 135; ++y) {
    for (std::uint32_t x = 10; x < 80; ++x) {
      const auto p = pixel(*program, x, y);
      white += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
    }
  }
  EXPECT_GT(white, 20) << "the text's letters";

  // The same document again opens nothing: every source keeps its id.
  const auto red = engine.source_id_by_name("Red");
  EXPECT_EQ(engine.apply_engine_graph(doc(collection_in(pictures.path))), want);
  EXPECT_EQ(engine.source_id_by_name("Red"), red);

  // An item moved in place: the program shows it there at once.
  GraphTransform moved;
  // Item 2 is Green. At (160, 90) its 160 x 90 box fills the bottom right quarter, so the two
  // points checked below swap colours: (40, 40) turns red and (240, 150) turns green.
  moved.x = 160;
  moved.y = 90;
  EXPECT_TRUE(engine.set_engine_item_transform("Main", 2, moved));
  EXPECT_FALSE(engine.set_engine_item_transform("Main", 0, moved));
  EXPECT_FALSE(engine.set_engine_item_transform("Nowhere", 2, moved));
  auto after_move = engine.program_picture();
  ASSERT_TRUE(after_move);
  expect_near(pixel(*after_move, 40, 40), {255, 0, 0, 255});
  expect_near(pixel(*after_move, 240, 150), {0, 255, 0, 255});
  EXPECT_EQ(engine.item_status_by_name("Red"), "running");
  EXPECT_EQ(engine.item_status_by_name("Title"), "running");
  EXPECT_FALSE(engine.item_status_by_name("Nobody"));
  const auto list = engine.source_list();
  const auto green = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.name == "Green"; });
  ASSERT_NE(green, list.end());
  // The list gives the source's own size, which the move of its item leaves alone.
  EXPECT_EQ(green->width, 160U);
  EXPECT_EQ(green->height, 90U);
  EXPECT_GE(green->sent, 1U);
  EXPECT_FALSE(green->waiting);

  auto blue = engine.source_picture(*engine.source_id_by_name("Blue"), 8, 8);
  ASSERT_TRUE(blue);
  expect_near(pixel(*blue, 4, 4), {0, 0, 255, 255});
  EXPECT_FALSE(engine.source_picture(999, 8, 8));
}

TEST(MediaEngine, SourcesDrawnByWorkersReachTheCard) {
  PictureFolder pictures;
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started) << engine_error_text(started.error());
  auto& engine = **started;
  const auto dir = pictures.path.string();
  const auto left_out = engine.apply_engine_graph(doc(R"({"sources":[
    {"id":"corvalith_countdown","name":"Clock","settings":{"minutes":5,"font":{"face":"Sans","size":16}}},
    {"id":"slideshow","name":"Slides","settings":{"files":[{"value":")" + dir + R"(/one.png"},{"value":")" + dir +
                                                  R"(/two.png"}]}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Clock","id":1},{"name":"Slides","id":2}]}}]})"));
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(left_out.empty()) << left_out.front();
  // Takes a fresh list on each call; a name that isn't listed counts as not drawn, just like a
  // size of 0.
  auto drawn = [&](const std::string& name) {
    for (const auto& e : engine.source_list()) {
      if (e.name == name) return e.width > 0 && e.height > 0;
    }
    return false;
  };
  bool both = false;
  // Apply may return before the workers have drawn, so this polls: 150 rounds of 20 ms, about 3 s
  // at most, ending as soon as both have a size.
  for (int i = 0; i < 150 && !both; ++i) {
    both = drawn("Clock") && drawn("Slides");
    if (!both) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(both) << "the countdown's text and the slideshow's first picture are on the card";
}

TEST(MediaEngine, SwitchesScenesWithATransitionAndTapsSeeTheFrames) {
  auto started = start_engine(small_canvas(), {}, {});
  ASSERT_TRUE(started);
  auto& engine = **started;
  (void)engine.apply_engine_graph(doc(collection_in("/nowhere")));
  // The consumer runs on another thread than the test, so `frames` is touched only under `m`.
  std::mutex m;
  std::vector<Nv12Frame> frames;
  // Only the sides are given; the defaults mean the program, with no scene named, at a rate
  // divisor of 1.
  auto tap = engine.start_frame_tap({.width = 320, .height = 180}, [&](const Nv12Frame& f, std::uint64_t) {
    std::lock_guard lock(m);
    frames.push_back(f);
  });
  ASSERT_TRUE(tap);

  // Sampled until seen, so a busy machine that delays the frame thread or this
  // one still finds the mix of the fade and then its end.
  ASSERT_TRUE(engine.start_transition("Other", transitions::Fade{}, 2000));
  // The 500 rounds sleep 5 s in all, well over the 2 s fade. A picture that can't be composed
  // counts as not seen and is tried again.
  const auto sample_until = [&](auto&& seen) {
    for (int i = 0; i < 500; ++i) {
      auto picture = engine.program_picture();
      if (picture && seen(*picture)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  EXPECT_TRUE(sample_until([](const RgbaImage& mid) {
    const auto c = pixel(mid, 240, 150);
    return c[0] > 20 && c[2] > 20;  // red still shows through as blue comes in
  }));
  // (40, 40) is green in Main and blue in Other, so almost pure blue there means the fade is over.
  EXPECT_TRUE(sample_until([](const RgbaImage& after) {
    const auto c = pixel(after, 40, 40);
    return c[0] <= 2 && c[1] <= 2 && c[2] >= 253;
  }));

  for (int i = 0; i < 500; ++i) {  // the tap's newest frame catches up with the program
    {
      // The lock is dropped before the sleep, so the consumer can add frames meanwhile. y[100] is
      // in the top row, where Green has a luma near 173 and Blue one near 32; 35 is the upper end
      // of the check below.
      std::lock_guard lock(m);
      if (!frames.empty() && frames.back().y[100] <= 35) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The consumer refers to `m` and `frames`, which are destroyed before the engine, so the tap has
  // to go first.
  engine.stop_frame_tap(*tap);
  std::lock_guard lock(m);
  ASSERT_GT(frames.size(), 10U);
  EXPECT_EQ(frames.back().width, 320U);
  // Blue in BT.709 limited range: Y near 32, U high.
  EXPECT_NEAR(frames.back().y[100], 32, 3);
  EXPECT_GT(frames.back().uv[0], 200);

  EXPECT_EQ(engine.start_transition("Nowhere", transitions::Cut{}, 0).error(),
            EngineError(engine_errors::Message{"there's no scene called \"Nowhere\""}));
}

TEST(MediaEngine, RefusalsAndDevicesThatCannotBeOpened) {
  EngineServices services;
  // Stands in for opening real devices. Both kinds fail, yet the engine treats them differently:
  // the camera stays as a waiting source and the screen is reported as left out.
  services.open_device = [](const SourceSpec& s, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
    if (std::holds_alternative<spec::Camera>(s)) return std::unexpected(message_error("the camera isn't connected"));
    return std::unexpected(message_error("the screen can't be captured (no display)"));
  };
  auto started = start_engine(small_canvas(), {}, {}, services);
  ASSERT_TRUE(started);
  auto& engine = **started;
  const auto left_out = engine.apply_engine_graph(doc(R"({"sources":[
      {"id":"monitor_capture","name":"Screen"},
      {"id":"dshow_input","name":"Cam","settings":{"video_device_id":"cam0"}},
      {"id":"mystery_kind","name":"Odd"},
      {"id":"scene","name":"S","settings":{"items":[{"name":"Screen","id":1},{"name":"Cam","id":2}]}}]})"));
  // A camera waits for its device and is retried; the screen is left out.
  EXPECT_EQ(left_out, std::vector<std::string>{"Screen: the screen can't be captured (no display)"});
  // The failed camera still has its id, and its state is "waiting". The source of an unknown kind,
  // Odd, isn't among the texts apply answers.
  ASSERT_TRUE(engine.source_id_by_name("Cam"));
  const auto status = engine.status();
  const auto cam = std::find_if(status.source_states.begin(), status.source_states.end(),
                                [](const auto& s) { return s.first == "Cam"; });
  ASSERT_NE(cam, status.source_states.end());
  EXPECT_EQ(cam->second, "waiting");

  // A damaged document: nothing readable, nothing left running, no crash.
  EXPECT_TRUE(engine.apply_engine_graph(doc(R"({"sources":{"id":5},"scene_order":"x","DesktopAudioDevice1":7})")).empty());
  // The damaged document replaces the one before it: the scenes and the waiting camera are gone.
  EXPECT_TRUE(engine.scene_names().empty());
  EXPECT_FALSE(engine.source_id_by_name("Cam"));

  EXPECT_EQ(engine.start_frame_tap({.width = 1, .height = 1}, {}).error(),
            EngineError(engine_errors::Message{"a frame tap needs even sides and a rate divisor of 1 or more"}));
  EXPECT_EQ(engine.start_output({}, {.width = 3, .height = 2}).error(),
            EngineError(engine_errors::Message{
                "a canvas needs even sides, a rate divisor of 1 or more, and a track from 1 to 6"}));
  // The sides of 2 pass the size check, so it is the missing scene that refuses this one.
  EXPECT_EQ(engine.start_output({}, {.scene = "Gone", .width = 2, .height = 2}).error(),
            EngineError(engine_errors::Message{"there's no scene called \"Gone\""}));
  EXPECT_TRUE(engine.stop_output(42)) << "an id that runs no output is already stopped";
  EXPECT_EQ(engine_error_text(engine.start_stinger("Gone", "/tmp/s.webm", 500).error()),
            "there's no scene called \"Gone\"");
}

TEST(MediaEngine, ShutdownKeepsItsDeadlines) {
  // A device open that never returns does not hold the shutdown up.
  std::atomic<bool> release{false};
  EngineServices hanging;
  // Blocks until `release` is set, and refers to it, so `release` is declared outside the block in
  // which the engine lives and dies.
  hanging.open_device = [&](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::unexpected(message_error("gave up"));
  };
  {
    auto started = start_engine(small_canvas(), {}, {}, hanging);
    ASSERT_TRUE(started);
    (void)(*started)->apply_engine_graph(doc(R"({"sources":[{"id":"monitor_capture","name":"Screen"}]})"));
    const auto t0 = std::chrono::steady_clock::now();
    // This resets the unique_ptr inside the result, which runs the engine's destructor on this
    // thread, so the time measured is the whole shutdown.
    started->reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
  }
  release = true;

  // A watchdog that does not finish is left behind after 2 s, with one warning.
  struct StuckClock final : EngineClock {
    std::uint64_t now_ns() override { return monotonic_now_ns(); }
    void sleep_until_ns(std::uint64_t t) override {
      // Picks out the watchdog by its thread name; the other threads sleep on the system clock as
      // usual. The flag is set before the endless sleep, so the test can tell that the watchdog is
      // caught.
      if (async::current_thread_name() == "corvalith-watchdog") {
        stuck_now = true;
        while (true) std::this_thread::sleep_for(std::chrono::hours(1));
      }
      system_engine_clock().sleep_until_ns(t);
    }
    // Wakes sleepers of the system clock only; the caught watchdog sleeps outside it and stays
    // asleep.
    void wake_all() override { system_engine_clock().wake_all(); }
    std::atomic<bool> stuck_now{false};
  };
  static StuckClock stuck;  // outlives the detached watchdog
  EngineServices services;
  services.clock = &stuck;
  base::testing::LogCapture logs;
  auto started = start_engine(small_canvas(), {}, {}, services);
  ASSERT_TRUE(started);
  // The shut-down is timed once the watchdog is stuck, however late its thread started.
  for (int i = 0; i < 1000 && !stuck.stuck_now; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after about 10 s. Without a stuck watchdog the lower bound below would
  // mean nothing.
  ASSERT_TRUE(stuck.stuck_now);
  const auto t0 = std::chrono::steady_clock::now();
  started->reset();
  const auto took = std::chrono::steady_clock::now() - t0;
  // At least 1.9 s shows that the shutdown did wait for its 2 s deadline; the upper bound leaves
  // 0.6 s for the rest of the work.
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::milliseconds(2600));
  EXPECT_EQ(logs.count("engine watchdog did not finish before shutdown deadline; detaching"), 1U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
