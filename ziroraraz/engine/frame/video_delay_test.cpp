// Video delay lines on a clock moved by hand: pictures come back a delay later, the
// sound is told the same delay, a line that outgrows its memory is cut short, and
// a removed filter lets the live pictures through again.
#include "ziroraraz/engine/frame/video_delay.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/testing/log_capture.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kPeriod = 1'000'000'000ULL / 30;
constexpr SourceId kSource = 7;

// What the sound pump was last told: nothing, no delay, or a delay.
using Told = std::optional<std::optional<std::uint32_t>>;
Told told(std::optional<std::uint32_t> ms) { return Told(std::in_place, ms); }

// Opaque pictures: the n-th (from 1) 2n x 2, or all `side` x `side`.
class CountingFeed final : public PictureFeed {
 public:
  explicit CountingFeed(std::uint32_t side = 0) : side_(side) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override {
    ++taken;
    const std::uint32_t w = side_ != 0 ? side_ : 2 * taken;
    const std::uint32_t h = side_ != 0 ? side_ : 2;
    return RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(std::size_t{w} * h * 4, 255), w, h};
  }
  FeedProgress progress() const override { return {taken, std::nullopt}; }
  std::uint32_t taken = 0;

 private:
  std::uint32_t side_;
};

struct DelayRig {
  std::shared_ptr<EngineShared> shared = std::make_shared<EngineShared>();
  std::shared_ptr<testing::TestRenderer> renderer = std::make_shared<testing::TestRenderer>();
  testing::ManualClock clock;
  ChannelReceiver<SoundPumpCommand> pump;

  explicit DelayRig(std::shared_ptr<PictureFeed> feed) {
    shared->renderer = renderer;
    shared->clock = &clock;
    shared->state.params.fps = 30;
    auto [tx, rx] = make_channel<SoundPumpCommand>(64);
    shared->sound_pump_commands = std::move(tx);
    pump = std::move(rx);
    SourceEntry e;
    e.feed = std::move(feed);
    shared->state.sources[kSource] = std::move(e);
    shared->state.scenes["S"] = {SceneItem{}};
    shared->state.scenes["S"][0].source_id = kSource;
    shared->state.on_air_scene = "S";
  }
  void set_delays(std::vector<effects::VideoDelay> delays) {
    auto& fx = shared->state.scenes["S"][0].effects;
    fx.clear();
    for (auto d : delays) fx.emplace_back(d);
  }
  SourceEntry& entry() { return shared->state.sources.at(kSource); }
  // One frame, then (when it sent a picture) a wait until the conversion handed it back.
  void frame(bool sends = true) {
    clock.advance(kPeriod);
    run_engine_frame(*shared, {clock.now_ns(), 0, clock.now_ns()});
    if (!sends || !shared->state.delay_converter) return;
    ++sent;
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard guard(shared->state.delay_converter->results->lock);
        if (shared->state.delay_converter->results->converted >= sent) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::uint64_t sent = 0;
  int uploads() {
    std::lock_guard lock(renderer->mutex);
    return renderer->uploads[kSource];
  }
  std::uint32_t shown_width() {
    std::lock_guard lock(renderer->mutex);
    return renderer->last_upload_width[kSource];
  }
  // The last delay the pump was told, if any was.
  Told pump_delay() {
    Told last;
    std::optional<SoundPumpCommand> c;
    while (pump.try_recv(c) == ChannelStatus::Ok) {
      if (const auto* d = std::get_if<pump_command::SetDelay>(&*c); d && d->key == kSource) last = d->ms;
    }
    return last;
  }
};

TEST(VideoDelay, SlotsAndTheDelayThatFitsFollowTheRateAndThePictureSize) {
  struct Case {
    std::uint32_t ms, fps;
    std::size_t slots;
  };
  for (const auto& c : {Case{1000, 60, 62}, Case{0, 30, 2}, Case{20000, 240, 1024}, Case{100, 0, 3}}) {
    EXPECT_EQ(initial_delay_slots(c.ms, c.fps), c.slots) << c.ms << " ms at " << c.fps;
  }
  EXPECT_EQ(delay_that_fits(3'110'400, 60), 2816U);  // 1080p NV12
  EXPECT_EQ(delay_that_fits(0, 60), 20000U);
  EXPECT_EQ(delay_that_fits(6, 0), 20000U);
  EXPECT_EQ(delay_that_fits(200'000'000, 30), 0U);  // three of them don't fit
}

TEST(VideoDelay, PicturesReachTheCardADelayLaterAndTheSoundWaitsAsLong) {
  auto feed = std::make_shared<CountingFeed>();
  DelayRig rig(feed);
  // Two filters on the source: the longer delay holds, the sound waits if either asks.
  rig.set_delays({{false, 50}, {true, 100}});
  for (int i = 0; i < 3; ++i) rig.frame();
  EXPECT_EQ(rig.uploads(), 0) << "nothing is due before 100 ms";
  EXPECT_EQ(rig.pump_delay(), told(100U));
  // Picture n (taken in frame n) is due once now + half a period reaches its time + 100 ms: frame n + 3.
  for (std::uint32_t n = 3; n < 8; ++n) {
    rig.frame();
    EXPECT_EQ(rig.shown_width(), 2 * (n - 3 + 1)) << "frame " << n;
  }
  EXPECT_EQ(rig.uploads(), 5);

  // The filter goes: the line and what it holds go with it, the live pictures show again.
  rig.set_delays({});
  rig.frame(false);
  EXPECT_FALSE(rig.entry().delay_line);
  EXPECT_EQ(rig.shown_width(), 2 * feed->taken);
  EXPECT_EQ(rig.pump_delay(), told(std::nullopt));
}

TEST(VideoDelay, ADelayOfZeroShowsEachPictureOnceConvertedAndLongDelaysAreCapped) {
  auto feed = std::make_shared<CountingFeed>();
  DelayRig rig(feed);
  rig.set_delays({{true, 1}});
  rig.frame();
  auto kept = rig.entry().feed;
  rig.entry().feed.reset();
  rig.frame(false);
  EXPECT_EQ(rig.shown_width(), 2U) << "the first picture, as soon as it is converted";
  rig.entry().feed = kept;

  rig.set_delays({{true, 25000}});
  rig.frame();
  rig.frame();
  EXPECT_EQ(rig.entry().delay_line->delay_ns, 20'000ULL * 1'000'000);
  EXPECT_EQ(rig.pump_delay(), told(25000U)) << "the pump caps it itself";
  const auto held = rig.entry().delay_line->slots.size();
  EXPECT_GE(held, 1U) << "the pictures wait again";
}

TEST(VideoDelay, ALineOverItsBudgetIsCutShortUntilAnotherDelayIsAsked) {
  // 1024 x 1024 opaque pictures take 1.5 MiB each as NV12: 338 of them fit the budget, 11,266 ms at 30 fps.
  auto feed = std::make_shared<CountingFeed>(1024);
  DelayRig rig(feed);
  rig.set_delays({{true, 15000}});
  base::testing::LogCapture logs("ziroraraz::engine");
  rig.frame();
  ASSERT_TRUE(rig.entry().delay_line);
  rig.entry().delay_line->byte_budget = 3 * 1024 * 1024 * 3 / 2;  // room for three pictures
  const std::string warning =
      "a video delay holds too much picture: its delay is cut short to stay in memory; the sound keeps the same "
      "shorter delay source=7 asked_ms=15000 kept_ms=11266";
  // The fourth held picture is one too many; when the conversion is quick it is held a frame early.
  for (int i = 0; i < 6 && logs.count(warning) == 0; ++i) rig.frame();
  EXPECT_EQ(logs.count(warning), 1U);
  EXPECT_EQ(rig.uploads(), 1) << "the oldest picture is shown rather than held";
  EXPECT_EQ(rig.entry().delay_line->slots.size(), 3U);
  EXPECT_TRUE(rig.entry().delay_override.active);
  rig.frame();
  EXPECT_EQ(rig.entry().delay_line->delay_ns, 11266ULL * 1'000'000);
  EXPECT_EQ(rig.pump_delay(), told(11266U));

  rig.entry().delay_line->byte_budget = kDelayByteBudget;
  rig.set_delays({{true, 16000}});
  rig.frame();
  EXPECT_FALSE(rig.entry().delay_override.active);
  EXPECT_EQ(rig.entry().delay_line->delay_ns, 16000ULL * 1'000'000);
  EXPECT_EQ(rig.pump_delay(), told(16000U));
}

TEST(VideoDelay, APictureWhoseSourceWentWhileItWasConvertedIsDropped) {
  DelayRig rig(std::make_shared<CountingFeed>());
  rig.set_delays({{false, 1}});
  rig.frame();
  rig.shared->state.sources.clear();
  rig.frame(false);
  EXPECT_EQ(rig.uploads(), 0);
  std::lock_guard guard(rig.shared->state.delay_converter->results->lock);
  EXPECT_TRUE(rig.shared->state.delay_converter->results->list.empty());
}

TEST(VideoDelay, ADelayFilterOfTheSceneCollectionDelaysTheCameraInTheRunningEngine) {
  EngineServices services;
  services.open_device = [](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
    return std::make_shared<CountingFeed>();
  };
  EngineParams params;
  params.width = 64;
  params.height = 36;
  params.fps = 30;
  auto started = start_engine(params, {}, {}, services);
  ASSERT_TRUE(started);
  auto& engine = **started;
  auto collection = [](std::string_view filters) {
    auto v = json::parse_value(R"({"current_program_scene":"S","sources":[
      {"id":"dshow_input","name":"Cam","settings":{"video_device_id":"cam0"},"filters":[)" + std::string(filters) + R"(]},
      {"id":"scene","name":"S","settings":{"items":[{"name":"Cam","id":1}]}}]})");
    EXPECT_TRUE(v);
    return v ? *v : json::Value();
  };
  EXPECT_TRUE(engine.apply_engine_graph(collection(R"({"id":"async_delay_filter","settings":{"delay_ms":300}})")).empty());
  const auto id = engine.source_id_by_name("Cam");
  ASSERT_TRUE(id);
  auto line_of = [&]() -> std::optional<std::pair<std::uint64_t, std::optional<std::uint32_t>>> {
    std::lock_guard guard(engine.shared()->lock);
    const auto it = engine.shared()->state.sources.find(*id);
    if (it == engine.shared()->state.sources.end() || !it->second.delay_line) return std::nullopt;
    return std::pair{it->second.delay_line->delay_ns, it->second.sound_delay_ms};
  };
  auto eventually = [](auto done) {
    for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  ASSERT_TRUE(eventually([&] { return line_of().has_value(); }));
  EXPECT_EQ(line_of(), (std::pair<std::uint64_t, std::optional<std::uint32_t>>{300'000'000, 300U}))
      << "the filter's sound waits as long as its pictures";

  EXPECT_TRUE(engine.apply_engine_graph(collection("")).empty());
  EXPECT_TRUE(eventually([&] { return !line_of().has_value(); })) << "no filter, no line";
}

}  // namespace
}  // namespace corvalith::ziroraraz
