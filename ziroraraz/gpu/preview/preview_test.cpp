// The previews: where the canvas sits in a view, the overlay's shapes, the pass
// drawn off screen and read back, and a real window under Xvfb.
#include "ziroraraz/gpu/preview/preview.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <utility>
#include <vector>

#include "ziroraraz/gpu/gpu_test_support.hpp"
#include "ziroraraz/gpu/preview/preview_pass.hpp"
#include "ziroraraz/testing/xvfb.hpp"

// Xlib's macros (None, Bool, Status...) come after every header of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

TEST(PreviewLayout, TheCanvasFitsTheViewOrTheRectangleThePageAsksFor) {
  PreviewOverlay o;
  // Fitted: 1920x1080 in 1000x1000 with a 100 px margin.
  o.margin = 100;
  EXPECT_EQ(compute_preview_canvas_rect(1000, 1000, 1920, 1080, o), (std::array<float, 4>{100, 275, 800, 450}));
  // The margin is at most a quarter of the smaller side.
  o.margin = 400;
  EXPECT_EQ(compute_preview_canvas_rect(400, 400, 100, 100, o), (std::array<float, 4>{100, 100, 200, 200}));
  // The page's rectangle, the canvas at its top left.
  o.canvas_rect = std::array<float, 4>{10.4F, 20.6F, 300, 100};
  EXPECT_EQ(compute_preview_canvas_rect(1000, 1000, 1920, 1080, o), (std::array<float, 4>{10, 21, 178, 100}));
  // A rectangle given for a 1000x1000 view follows the view to 1200x1000, keeping its
  // centre's offset and, near the edges, its margin.
  o.canvas_rect = std::array<float, 4>{10, 10, 980, 980};
  o.rect_follows_resize = true;
  o.rect_view_width = o.rect_view_height = 1000;
  EXPECT_EQ(compute_preview_canvas_rect(1200, 1000, 100, 100, o), (std::array<float, 4>{110, 10, 980, 980}));
  EXPECT_EQ(compute_preview_canvas_rect(1001, 1000, 100, 100, o), (std::array<float, 4>{10, 10, 980, 980}));
}

PreviewOutline outline(std::array<float, 4> box, bool selected) {
  PreviewOutline ol;
  ol.corners = {{{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}}};
  ol.selected = selected;
  ol.thickness = 2;
  return ol;
}

TEST(PreviewOverlayShapes, OutlinesHandlesTintsAndDimmingMakeTheirQuads) {
  PreviewOverlay o;
  EXPECT_EQ(preview_vertices(100, 100, 100, 100, o).size(), 6U);  // the canvas alone
  // An unselected outline: 4 strokes; a selected one: 4 strokes, 8 handles and the
  // turning handle on its stem, drawn after every unselected one whatever the order.
  o.outlines = {outline({10, 10, 50, 50}, true), outline({20, 20, 30, 30}, false)};
  auto v = preview_vertices(100, 100, 100, 100, o);
  ASSERT_EQ(v.size(), 6U * (1 + 4 + 4 + 8 + 2));
  auto quad_at = [&](std::size_t q) { return &v[q * 6]; };
  // Quad 1 is the unselected outline's top stroke, at y = 20 (clip 0.6).
  EXPECT_NEAR((quad_at(1)[0].y + quad_at(1)[2].y) / 2, 0.6F, 1e-4);
  // A handle of the selected outline: side max(4 x 2, 8) = 8 px, 0.16 in clip space.
  EXPECT_NEAR(quad_at(9)[1].x - quad_at(9)[0].x, 0.16F, 1e-4);
  // The turning handle: 12 x 2 = 24 px above the top edge's middle, away from the item.
  // A flipped item's first row is its bottom one, so the handle goes below it; one whose
  // handle would leave the canvas gets it as far inside.
  auto middle = [&](const PreviewVertex* q) {
    return std::array<float, 2>{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
  };
  for (const auto& [box, y] : std::vector<std::pair<std::array<float, 4>, float>>{
           {{10, 40, 50, 80}, 16}, {{10, 50, 50, 10}, 74}, {{0, 0, 100, 100}, 24}}) {
    o.outlines = {outline(box, true)};
    v = preview_vertices(100, 100, 100, 100, o);
    ASSERT_EQ(v.size(), 6U * (1 + 4 + 8 + 2));
    EXPECT_NEAR(middle(quad_at(14))[0], 2 * (box[0] + box[2]) / 2 / 100 - 1, 1e-4) << y;
    EXPECT_NEAR(middle(quad_at(14))[1], 1 - 2 * y / 100, 1e-4) << y;
  }
  // Past the canvas: a corner exactly on its edge is inside; one past it gets a tint
  // and stripes 8 px apart (code 8 + 3).
  o.outside = PreviewOutside{{1, 0, 0, 0.5F}, {0, 0, 0, 1}, 8};
  o.outlines = {outline({0, 0, 100, 100}, false)};
  EXPECT_EQ(preview_vertices(100, 100, 100, 100, o).size(), 6U * 5);
  o.outlines = {outline({-10, 0, 100, 100}, false)};
  v = preview_vertices(100, 100, 100, 100, o);
  ASSERT_EQ(v.size(), 6U * 7);
  EXPECT_EQ(v[6].picture, 2);
  EXPECT_EQ(v[12].picture, 11);
  EXPECT_NEAR(v[6].u, -0.1F, 1e-6);
  // Dimming: none at 0, opaque at 2.
  o = PreviewOverlay{};
  o.dim = 2;
  v = preview_vertices(100, 100, 100, 100, o);
  ASSERT_EQ(v.size(), 12U);
  EXPECT_EQ(v.back().a, 1);
}

TEST(PreviewOverlayShapes, GuidesMeasureTheFirstSelectedItemsGapsInCanvasPixels) {
  PreviewOverlay o;
  o.guides = 2;
  // 12.5 px from the left edge, 0.4 px from the top (too small), the item's right and
  // bottom beyond the canvas: one guide, labelled "13px".
  o.outlines = {outline({5, 5, 6, 6}, false), outline({12.5F, 0.4F, 120, 120}, true)};
  const auto v = preview_vertices(100, 100, 100, 100, o);
  // canvas + 2 x 4 strokes + 8 handles and the turning one, then the guide line, its
  // label box and glyph cells.
  const std::size_t before = 1 + 4 + 4 + 8 + 2;
  const std::size_t cells = (v.size() / 6) - before - 2;
  // "13px": 1 has 10 cells, 3 has 15, p has 16, x has 9.
  EXPECT_EQ(cells, 10U + 15U + 16U + 9U);
  o.outlines[1].selected = false;
  EXPECT_EQ(preview_vertices(100, 100, 100, 100, o).size(), 6U * 9);
}

TEST(PreviewPass, TheCanvasIsShownOverTheBackgroundWithoutItsAlpha) {
  auto& c = test_compositor();
  FrameScope scope;
  // A 4x4 canvas, top half red, shown in an 8x8 view; the background clears premultiplied.
  Target canvas = create_canvas_target(c, 4, 4);
  Encoder enc(c.device);
  DrawItem top = item_of(solid(4, 2, {255, 0, 0, 128}, true));
  ASSERT_FALSE(draw_items(c, enc, canvas, {top}, Affine{}, TargetStart::Clear));
  Target view = create_canvas_target(c, 8, 12);
  PreviewOverlay o;
  o.background = {1, 0, 0, 0.5F};
  draw_preview_pass(c, enc, view.raw, kRaw, 8, 12, canvas, o);
  auto img = read_back_target(c, std::move(enc), view);
  ASSERT_TRUE(img);
  EXPECT_EQ(pixel(*img, 4, 0), (std::array<int, 4>{128, 0, 0, 128}));  // above the canvas
  EXPECT_EQ(pixel(*img, 4, 2)[3], 255);                                // the canvas is opaque
  EXPECT_NEAR(pixel(*img, 4, 2)[0], 255, 1);                           // its stored colour over black
  EXPECT_EQ(pixel(*img, 4, 8), (std::array<int, 4>{0, 0, 0, 255}));    // its transparent half shows black
}

TEST(PreviewWindow, ANullWindowIsRefusedWithoutTouchingTheCard) {
  auto s = create_preview_surface(test_compositor(), PreviewWindow{}, 100, 100);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), EngineError(engine_errors::NoGraphicsCard{"no window to draw in"}));
}

// An Xvfb of its own with one mapped 64x48 window and a preview surface drawing into it.
class PreviewWindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(x.display(), nullptr) << "Xvfb didn't start";
    d = x.display();
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 48, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    auto made = create_preview_surface(c, PreviewWindow{d, w}, 64, 48);
    ASSERT_TRUE(made) << engine_error_text(made.error());
    s = std::move(*made);
  }
  void TearDown() override {
    s.reset();
    if (w != 0) XDestroyWindow(d, w);
  }
  Xvfb x;
  Compositor& c = test_compositor();
  Display* d = nullptr;
  Window w = 0;
  PreviewSurfacePtr s;
};

TEST_F(PreviewWindowOnX, AFrameReachesAnXWindowAndResizesApply) {
  PreviewOverlay o;
  o.background = {0, 0, 1, 1};
  o.margin = 8;
  const PreviewScene scene{{item_of(solid(32, 24, {255, 0, 0, 255}))}, 32, 24};
  auto shown = render_preview_frame(c, *s, scene, o);
  ASSERT_TRUE(shown) << engine_error_text(shown.error());
  EXPECT_TRUE(*shown);
  // What the window holds: the blue background round the red canvas.
  bool red = false, blue = false;
  for (int tries = 0; tries < 50 && !(red && blue); ++tries) {
    XImage* img = XGetImage(d, w, 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    red = XGetPixel(img, 32, 24) == 0xFF0000;
    blue = XGetPixel(img, 2, 2) == 0x0000FF;
    XDestroyImage(img);
    if (!(red && blue)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);

  // A new size applies once; the same size again does nothing; a hidden view waits.
  auto cell = preview_view_cell(*s);
  XResizeWindow(d, w, 80, 60);
  XSync(d, False);
  request_preview_size(*cell, 80, 60);
  EXPECT_TRUE(apply_preview_resize(c, *s, std::chrono::steady_clock::now()));
  request_preview_size(*cell, 80, 60);
  EXPECT_FALSE(apply_preview_resize(c, *s, std::chrono::steady_clock::now()));
  cell->hidden = true;
  request_preview_size(*cell, 70, 50);
  EXPECT_FALSE(apply_preview_resize(c, *s, std::chrono::steady_clock::now()));
  EXPECT_NE(cell->pending_size.load(), 0U);
  cell->hidden = false;

  // A scene too big fails the frame and presents nothing.
  auto big = render_preview_frame(c, *s, PreviewScene{{}, 16385, 10}, o);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), EngineError(engine_errors::PictureSize{16385, 10}));
}

// A resize or a teardown just after a present: the swapchain's semaphores go only once
// nothing waits on them any more, while another thread keeps the queue busy.
TEST_F(PreviewWindowOnX, ResizesAndATeardownRightAfterPresentsLeaveNoSemaphoreInUse) {
  const auto errors_before = c.errors->count.load();

  std::atomic<bool> stop{false};
  std::thread busy([&] {
    const std::vector<DrawItem> items{item_of(solid(256, 256, {0, 255, 0, 255}))};
    while (!stop.load()) {
      if (auto pending = compose_canvas_frame(c, CanvasRequest{items, 640, 360})) {
        (void)map_and_wait_readback(c, std::move(*pending));
      }
    }
  });
  PreviewOverlay o;
  const PreviewScene scene{{item_of(solid(32, 24, {255, 0, 0, 255}))}, 32, 24};
  auto cell = preview_view_cell(*s);
  for (std::uint32_t i = 1; i <= 12; ++i) {
    auto shown = render_preview_frame(c, *s, scene, o);
    ASSERT_TRUE(shown) << engine_error_text(shown.error());
    XResizeWindow(d, w, 64 + 8 * i, 48 + 4 * i);
    XSync(d, False);
    request_preview_size(*cell, 64 + 8 * i, 48 + 4 * i);
    EXPECT_TRUE(apply_preview_resize(c, *s, std::chrono::steady_clock::now())) << "resize " << i;
  }
  auto last = render_preview_frame(c, *s, scene, o);
  ASSERT_TRUE(last) << engine_error_text(last.error());
  s.reset();
  stop.store(true);
  busy.join();
  EXPECT_EQ(c.errors->count.load(), errors_before);
}

}  // namespace
}  // namespace corvalith::ziroraraz
