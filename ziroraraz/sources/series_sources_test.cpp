/*
 * Tests the pass order, the blend and the two series workers. The worker tests before the last
 * start a thread body directly with a SeriesFeed and a stop flag, then poll the picture slot from
 * the test's own thread; the last one goes through the finished feeds. The media files are made by
 * ffmpeg in a directory of the test's own, and black and white pictures let a single byte tell
 * which file is showing.
 */
#include "ziroraraz/sources/series_sources.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/sources/play_order.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

TEST(PlayOrder, KeepsOrShufflesFromTheStateWord) {
  std::uint64_t state = 1;
  // The first step turns state 1 into 1082269761, which modulo 5 is 1, so entries 4 and 1 swap and
  // 1 ends up last.
  EXPECT_EQ(play_order(5, true, state), (std::vector<std::uint64_t>{2, 3, 0, 4, 1}));
  EXPECT_EQ(state, 0xf554f503555d8025ULL);
  EXPECT_EQ(play_order(5, true, state), (std::vector<std::uint64_t>{2, 4, 0, 1, 3}));  // the next pass differs
  const auto before = state;
  EXPECT_EQ(play_order(3, false, state), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(play_order(1, true, state), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(play_order(0, true, state).empty());
  // An unshuffled pass, or one of fewer than two entries, leaves the state alone.
  EXPECT_EQ(state, before);
  EXPECT_EQ(play_order_seed() & 1, 1U);
}

TEST(Slideshow, BlendsByteByByte) {
  EXPECT_EQ(blend_pictures({0, 255, 10, 200}, {255, 0, 20, 100}, 0.5F), (std::vector<std::uint8_t>{128, 128, 15, 150}));
}

class SeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvalith-series-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path make(const std::string& name, const std::string& source, std::vector<std::string> extra) {
    const auto file = dir_ / name;
    std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
    // The extra arguments come after the first input and before the output, so they may add a
    // second input as well as output options.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(file.string());
    auto made = ChildProcess::start({"/usr/bin/ffmpeg", args});
    EXPECT_TRUE(made);
    EXPECT_EQ(made->wait(), 0);
    return file;
  }
  // The red byte of each new picture the feed shows, with repeats folded.
  static std::vector<int> watch(SeriesFeed& feed, std::chrono::milliseconds span, std::size_t enough) {
    // Ends early once `enough` values are in. Equal frames in a row give one value, so a file of
    // one colour counts once however many pictures it has.
    std::vector<int> seen;
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until && seen.size() < enough) {
      if (auto p = feed.pictures.take()) {
        int red = -1;
        if (const auto* r = std::get_if<RgbaPicture>(&*p)) red = (*r->bytes)[0];
        // NV12 data starts with brightness, not red, so it is mapped to the 0 or 255 that an RGBA
        // picture would give.
        if (const auto* n = std::get_if<Nv12Picture>(&*p)) red = n->data[0] > 100 ? 255 : 0;  // bright or dark
        if (seen.empty() || seen.back() != red) seen.push_back(red);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return seen;
  }
  fs::path dir_;
};

TEST_F(SeriesTest, ASlideshowShowsItsPicturesInOrderFadesAndLoops) {
  const auto a = make("a.png", "color=c=0x000000:s=8x8:d=0.1", {"-frames:v", "1"});
  const auto b = make("b.png", "color=c=0xFFFFFF:s=8x8:d=0.1", {"-frames:v", "1"});
  const auto broken = dir_ / "broken.png";  // skipped with a warning
  auto feed = std::make_shared<SeriesFeed>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The hold of 50 ms is raised to the worker's minimum of 100, and the picture that won't open
  // costs a further 200 ms with the first still showing. The third value proves the loop.
  std::thread worker(run_slideshow, SlideshowJob{{a, broken, b}, true, false, 50, 0}, feed, stop);
  const auto seen = watch(*feed, std::chrono::seconds(5), 3);
  EXPECT_EQ(seen, (std::vector<int>{0, 255, 0}));  // a cut each time, then round again

  // A fade of 200 ms: 5 blends between the two, then the next picture itself.
  stop->store(true);
  worker.join();
  auto faded = std::make_shared<SeriesFeed>();
  // Cleared only after the join, or the first worker could miss its stop and run on.
  stop->store(false);
  worker = std::thread(run_slideshow, SlideshowJob{{a, b}, false, false, 100, 200}, faded, stop);
  std::vector<int> steps;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until && (steps.empty() || steps.back() != 255)) {
    if (auto p = faded->pictures.take()) steps.push_back((*std::get<RgbaPicture>(*p).bytes)[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  worker.join();  // without looping it ends after the pass
  // Each of the six steps adds 255 / 6 = 42.5, with halves rounded up: 42.5 gives 43 and 127.5
  // gives 128.
  EXPECT_EQ(steps, (std::vector<int>{0, 43, 85, 128, 170, 213, 255}));
}

TEST_F(SeriesTest, AStopEndsAHeldSlideAtOnce) {
  const auto a = make("a.png", "color=c=0x000000:s=8x8:d=0.1", {"-frames:v", "1"});
  auto feed = std::make_shared<SeriesFeed>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // Two entries are needed, since a list of one ends after its first picture and would leave no
  // hold to interrupt.
  std::thread worker(run_slideshow, SlideshowJob{{a, a}, true, false, 10'000, 0}, feed, stop);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto asked = std::chrono::steady_clock::now();
  stop->store(true);
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(200));
}

TEST_F(SeriesTest, APlaylistPlaysItsFilesInOrderAndStartsAgain) {
  const auto dark = make("dark.mkv", "color=c=black:s=16x16:r=25:d=0.2", {"-c:v", "ffv1"});
  const auto bright = make("bright.mkv", "color=c=white:s=16x16:r=25:d=0.2", {"-c:v", "ffv1"});
  auto feed = std::make_shared<SeriesFeed>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread worker(run_playlist, PlaylistJob{{dark, dir_ / "missing.mkv", bright}, true, false}, feed, stop);
  // Each file has five equal frames, 0.2 s at 25 a second, folded into one value; the missing file
  // adds none.
  const auto seen = watch(*feed, std::chrono::seconds(10), 3);
  stop->store(true);
  worker.join();
  EXPECT_EQ(seen, (std::vector<int>{0, 255, 0}));
}

TEST_F(SeriesTest, APlaylistsSoundReachesThePumpsPullAndASlideshowHasNone) {
  // The tone has no picture of its own, so a black video comes in as a second input.
  const auto tone = make("tone.mkv", "sine=frequency=440:sample_rate=48000:duration=0.6",
                         {"-f", "lavfi", "-i", "color=c=black:s=16x16:r=25:d=0.6", "-c:v", "ffv1", "-c:a", "flac"});
  spec::Playlist list;
  list.files = {spec::ListedFile{tone}};
  list.loop = false;
  auto feed = playlist_feed(list);
  ASSERT_TRUE(feed->has_sound());
  auto pull = feed->sound_pull();
  ASSERT_TRUE(pull);
  std::size_t frames = 0;
  float peak = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The wait ends at 19200 frames, which is 0.4 s of the file's 0.6 s.
  while (std::chrono::steady_clock::now() < until && frames < 48'000 * 4 / 10) {
    for (const auto& block : pull()) {
      EXPECT_EQ(block.rate, 48'000U);
      EXPECT_EQ(block.channels, 2U);
      frames += block.samples.size() / 2;
      for (float v : block.samples) peak = std::max(peak, std::abs(v));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(frames, 48'000U * 4 / 10) << "the file's sound, drained as it plays";
  EXPECT_GT(peak, 0.05F) << "the tone itself, not silence";

  spec::Slideshow show;
  show.files = {spec::ListedFile{tone}};
  // The answer comes from a flag fixed at construction, so it doesn't matter that the file isn't a
  // picture; the temporary feed stops and joins its worker as it goes.
  EXPECT_FALSE(slideshow_feed(show)->has_sound());
}

}  // namespace
}  // namespace corvalith::ziroraraz
