// Still pictures of scenes off air, through the engine's handle on lavapipe, and the
// warm-up that asks a web page's feed for a fresh picture first.
#include <gtest/gtest.h>

#include <chrono>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// Colours carry red in the lowest byte: 4294901760 is 0xFFFF0000 and comes back as {0, 0, 255,
// 255}. Main is the program scene, so Blue and Page are off air, and the warm-up doesn't skip Page
// as already showing.
constexpr std::string_view kDocument = R"({"current_program_scene":"Main","sources":[
  {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":64,"height":36}},
  {"id":"browser_source","name":"Page","settings":{"width":64,"height":36}},
  {"id":"scene","name":"Main","settings":{"items":[{"name":"Red","id":1}]}},
  {"id":"scene","name":"Other","settings":{"items":[{"name":"Blue","id":1}]}},
  {"id":"scene","name":"Web","settings":{"items":[{"name":"Blue","id":1},{"name":"Page","id":2}]}}]})";

// Rows are packed with four bytes a pixel, so (8, 4) in a picture 16 wide starts at byte (4 * 16 +
// 8) * 4 = 288. The caller keeps x and y inside the picture; nothing is checked here.
std::array<int, 4> pixel(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const auto* p = img.bytes.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class ScenePictures : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, so the tests use `engine` without
  // checking it again.
  void SetUp() override {
    EngineServices services;
    services.start_watchdog = false;
    engine = testing::start_small_engine(std::move(services), kDocument);
    ASSERT_TRUE(engine);
  }
  std::unique_ptr<MediaEngine> engine;
};

TEST_F(ScenePictures, ASceneOffAirIsDrawnAtTheSizeAsked) {
  auto picture = engine->render_scene_picture("Other", 64, 36, 16, 8);
  ASSERT_TRUE(picture) << engine_error_text(picture.error());
  EXPECT_EQ(picture->width, 16U);
  EXPECT_EQ(picture->height, 8U);
  EXPECT_EQ(pixel(*picture, 8, 4), (std::array<int, 4>{0, 0, 255, 255}));
  // Zero sizes are raised to 1 on each side before anything is composed, so this gives a single
  // pixel instead of an error.
  auto tiny = engine->render_scene_picture("Other", 0, 0, 0, 0);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->width, 1U);
  EXPECT_EQ(tiny->height, 1U);
  EXPECT_EQ(engine_error_text(engine->render_scene_picture("Gone", 8, 8, 8, 8).error()),
            "there's no scene called \"Gone\"");
}

TEST_F(ScenePictures, AWebPageIsAskedForAFreshPictureBeforeItsSceneIsDrawn) {
  const auto page = engine->source_id_by_name("Page");
  ASSERT_TRUE(page);
  auto feed = engine->frame_feed_of(*page);
  ASSERT_NE(feed, nullptr);
  // No handler: the feed takes no requests and the warm-up doesn't wait.
  auto t0 = std::chrono::steady_clock::now();
  engine->warm_scene("Web");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));

  int asked = 0;
  feed->set_request_handler([&] { ++asked; });  // never answers
  t0 = std::chrono::steady_clock::now();
  // The request stays open because the handler only counts, so the warm-up runs its full 250 ms.
  // The lower bound leaves 10 ms of slack and the upper one allows for a slow machine.
  engine->warm_scene("Web");
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, std::chrono::milliseconds(240));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  // Item 2 of Web is the page, whose request from warm_scene is still open.
  engine->warm_item("Web", 2);
  EXPECT_EQ(asked, 1) << "a request already open is not asked again";

  // A green page delivered on request shows in the scene's picture.
  feed->publish(RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(
                                [] {
                                  // Bytes 1 and 3 of each pixel are set, which makes opaque green;
                                  // the rest stay zero.
                                  std::vector<std::uint8_t> px(64 * 36 * 4);
                                  for (std::size_t i = 0; i < px.size(); i += 4) px[i + 1] = px[i + 3] = 255;
                                  return px;
                                }()),
                            64, 36});
  t0 = std::chrono::steady_clock::now();
  // An unknown item returns before any feed is asked, well short of the 250 ms wait.
  engine->warm_item("Web", 99);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100)) << "no such item";
  // The frame takes the picture from the feed; the scene's picture shows it.
  std::optional<RgbaImage> shown;
  // Up to 100 tries, 20 ms apart, give the picture about two seconds to arrive. Blue has no green
  // in it, so 255 in channel 1 can only come from the page.
  for (int i = 0; i < 100; ++i) {
    auto p = engine->render_scene_picture("Web", 64, 36, 64, 36);
    ASSERT_TRUE(p);
    if (pixel(*p, 32, 18)[1] == 255) {
      shown = std::move(*p);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(shown) << "the page's picture never reached the scene";
  EXPECT_EQ(pixel(*shown, 32, 18), (std::array<int, 4>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
