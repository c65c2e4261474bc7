// The Studio's views through the engine's handle, under an Xvfb of the test's own:
// each view's thread draws the program (or the scene it follows) into a real window,
// pauses and holds stop it, and a stopped view is gone while the others go on.
#include "ziroraraz/engine/frame/preview_views.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"
#include "ziroraraz/testing/xvfb.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::string_view kDocument = R"({"current_program_scene":"Main","sources":[
  {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":64,"height":36}},
  {"id":"scene","name":"Main","settings":{"items":[{"name":"Red","id":1}]}},
  {"id":"scene","name":"Other","settings":{"items":[{"name":"Blue","id":1}]}}]})";

unsigned long centre_pixel(Display* d, Window w) {
  XImage* img = XGetImage(d, w, 0, 0, 64, 36, AllPlanes, ZPixmap);
  if (img == nullptr) return 0;
  const auto px = XGetPixel(img, 32, 18);
  XDestroyImage(img);
  return px;
}

template <typename F>
bool eventually(F&& done) {
  for (int i = 0; i < 150; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST(PreviewViews, IntervalsFollowTheCanvasRate) {
  EXPECT_EQ(preview_interval_ns(30), 33'333'333U);
  EXPECT_EQ(preview_interval_ns(1), 1'000'000'000U);
  EXPECT_EQ(preview_interval_ns(0), 1'000'000'000U);
}

TEST(PreviewViews, ViewsDrawTheirScenesIntoWindowsUntilStopped) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb didn't start";
  Display* d = x.display();
  const Window program = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 36, 0, 0, 0);
  const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 0, 64, 36, 0, 0, 0);
  XMapWindow(d, program);
  XMapWindow(d, other);
  XSync(d, False);

  EngineServices services;
  services.start_watchdog = false;
  auto started = testing::start_small_engine(std::move(services), kDocument);
  ASSERT_TRUE(started);
  auto& engine = *started;

  auto a = engine.start_preview(PreviewWindow{d, program}, 64, 36, 64, 36, std::nullopt);
  ASSERT_TRUE(a) << engine_error_text(a.error());
  auto b = engine.start_preview(PreviewWindow{d, other}, 64, 36, 64, 36, "Other");
  ASSERT_TRUE(b) << engine_error_text(b.error());
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(eventually([&] { return centre_pixel(d, program) == 0xFF0000; })) << "the program is red";
  EXPECT_TRUE(eventually([&] { return centre_pixel(d, other) == 0x0000FF; })) << "the scene it follows is blue";

  // Paused, then held off: still paused; both off: it draws again.
  engine.set_view_paused(*a, true);
  engine.set_view_held(*a, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto shown = *engine.view_frames_shown(*a);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(*engine.view_frames_shown(*a), shown) << "a paused view draws nothing";
  engine.set_view_paused(*a, false);
  EXPECT_TRUE(eventually([&] { return *engine.view_frames_shown(*a) > shown; }));

  // Hiding a view twice counts it once.
  const auto hidden_before = hidden_view_count();
  engine.set_view_hidden(*b, true);
  engine.set_view_hidden(*b, true);
  EXPECT_EQ(hidden_view_count(), hidden_before + 1);
  engine.set_view_hidden(*b, false);
  EXPECT_EQ(hidden_view_count(), hidden_before);

  engine.resize_view(*a, 0, 0);  // taken as 1 x 1 at the next picture, no fault
  engine.stop_view_worker(*a);
  EXPECT_FALSE(engine.view_frames_shown(*a));
  const auto other_shown = *engine.view_frames_shown(*b);
  EXPECT_TRUE(eventually([&] { return *engine.view_frames_shown(*b) > other_shown; })) << "the other view goes on";
  engine.set_view_paused(*a, true);  // a stopped view's key is passed over
  started.reset();                   // the shutdown stops the other view first
  XDestroyWindow(d, program);
  XDestroyWindow(d, other);
}

}  // namespace
}  // namespace corvalith::ziroraraz
