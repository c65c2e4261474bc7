// Sources that leave the graph: a working camera is parked and an equal camera of
// the next graph takes it over without opening the device again; a screen capture
// closes at once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "base/json/json.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// Opens and closes are counted under the lock, because devices open on a worker and a feed can be
// destroyed on another thread than the test's.
struct Opened {
  std::mutex lock;
  std::map<std::string, int> opens;   // by kind name
  std::map<std::string, int> closes;
};

// Stands in for a device: its destructor counts as the close, so a parked feed, which is still
// held, shows no close. It keeps a reference to the log, which must outlive each feed.
class CountedFeed final : public PictureFeed {
 public:
  CountedFeed(Opened& log, std::string kind) : log_(log), kind_(std::move(kind)) {}
  ~CountedFeed() override {
    std::lock_guard g(log_.lock);
    log_.closes[kind_]++;
  }
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return std::nullopt; }

 private:
  Opened& log_;
  std::string kind_;
};

json::Value doc(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

TEST(SourceRemoval, ACameraIsParkedForTheNextGraphAndAScreenCloses) {
  // Declared before the engine, so the log is destroyed after it and feeds that die with the
  // engine can still count their close.
  Opened log;
  EngineServices services;
  services.start_watchdog = false;
  services.audio_commands = [](AudioCommand) {};
  services.open_device = [&](const SourceSpec& s, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
    const std::string kind = std::holds_alternative<spec::Camera>(s) ? "camera" : "screen";
    std::lock_guard g(log.lock);
    log.opens[kind]++;
    return std::make_shared<CountedFeed>(log, kind);
  };
  auto started = testing::start_small_engine(std::move(services));
  ASSERT_TRUE(started);
  auto& engine = *started;
  const auto both = doc(R"({"sources":[
    {"id":"dshow_input","name":"Cam","settings":{"video_device_id":"cam0"}},
    {"id":"monitor_capture","name":"Screen"},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Cam","id":1},{"name":"Screen","id":2}]}}]})");
  ASSERT_TRUE(engine.apply_engine_graph(both).empty());
  ASSERT_TRUE(engine.apply_engine_graph(doc(R"({"sources":[{"id":"scene","name":"S"}]})")).empty());
  {
    // The guard ends with this block; held any longer, it would block the next open, which takes
    // the same lock.
    std::lock_guard g(log.lock);
    EXPECT_EQ(log.closes["screen"], 1) << "a screen that leaves closes at once";
    EXPECT_EQ(log.closes["camera"], 0) << "the camera is parked";
  }
  ASSERT_TRUE(engine.apply_engine_graph(both).empty());
  // Declared after the engine, so it is released before the engine is destroyed and the remaining
  // feeds take this lock in their destructors.
  std::lock_guard g(log.lock);
  EXPECT_EQ(log.opens["camera"], 1) << "the camera came back without opening the device again";
  EXPECT_EQ(log.opens["screen"], 2);
}

}  // namespace
}  // namespace corvalith::ziroraraz
