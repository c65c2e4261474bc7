/*
 * Checks the overlay from the layout's geometry up to real key presses. The drawing tests read
 * single pixels of a finished picture and need no X server. The last test starts an Xvfb server,
 * presses keys there through XTest and reads them back through the overlay's query, which opens a
 * connection of its own to the display that DISPLAY names.
 */
#include "ziroraraz/sources/input_overlay.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// After our own headers: Xlib's macros would rename their names.
#include "ziroraraz/testing/xvfb.hpp"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace corvalith::ziroraraz {
namespace {

spec::InputOverlay overlay(const char* layout, std::uint32_t size) {
  spec::InputOverlay s;
  s.layout = *parse_key_layout(layout);
  s.size = size;
  return s;
}

std::array<int, 4> at(const Picture& p, int x, int y) {
  const auto* px = p.bytes.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2], px[3]};
}

TEST(InputOverlay, LaysOutKeysByTheirWidths) {
  const auto wasd = overlay("_ W _ _ LMB RMB / A S D _ _ _ / Shift Space", 64);
  const auto keys = layout_keys(wasd.layout);
  ASSERT_EQ(keys.size(), 8U);
  std::vector<std::uint8_t> held(keys.size(), 0);
  held[0] = 1;  // W
  const auto p = draw_key_overlay(wasd, held, {});
  // The unit is 64 + 8 = 72: the top row has six, so 6 × 72 − 8 = 424, and three rows give 3 × 72
  // − 8 = 208.
  EXPECT_EQ(p.width, 424U);
  EXPECT_EQ(p.height, 208U);
  EXPECT_EQ(at(p, 72 + 32, 32), (std::array<int, 4>{0xFF, 0x5A, 0x1F, 0xFF}));  // W held: orange
  EXPECT_EQ(at(p, 32, 72 + 32), (std::array<int, 4>{0x28, 0x28, 0x28, 0xCC}));  // A at rest
  EXPECT_EQ(at(p, 72, 0)[3], 0);                                                // W's rounded corner
  EXPECT_EQ(at(p, 72 + 11, 0)[3], 0xFF);                                        // radius 11
  EXPECT_EQ(at(p, 68, 32)[3], 0);                                               // the gap between keys
  // Shift takes 1.5 × 72 = 108 with its gap, so Space covers x 108 to 315, and 317 is past its
  // end.
  EXPECT_EQ(at(p, 100 + 8 + 207, 144 + 32)[3], 0xCC);                           // Space is 208 wide
  EXPECT_EQ(at(p, 100 + 8 + 209, 144 + 32)[3], 0);
  EXPECT_EQ(draw_key_overlay(overlay("Q", 8), {0}, {}).width, 16U);  // held to 16..256
}

TEST(InputOverlay, LabelsAreCentredOnTheirKeys) {
  auto renderer = new_text_renderer(std::nullopt);
  const auto s = overlay("Q Space", 64);
  const auto labels = prepare_key_labels(*renderer, s);
  ASSERT_EQ(labels.size(), 2U);
  const auto p = draw_key_overlay(s, {0, 0}, labels);
  // White label ink lies somewhere near the middle of Q, none on its edge.
  bool ink = false;
  for (int y = 20; y < 44; ++y) {
    for (int x = 20; x < 44; ++x) ink = ink || at(p, x, y)[0] > 200;
  }
  EXPECT_TRUE(ink);
  EXPECT_EQ(at(p, 3, 32)[0], 0x28);
}

// Keys pressed on an X display of our own, through XTest.
class Xvfb {
 public:
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, 0);
    // Waits until the server has handled the event, since the query asks over another connection
    // and could otherwise come first.
    XSync(d, False);
  }
  Window focused_window(const char* app) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
    XClassHint hint{const_cast<char*>(app), const_cast<char*>(app)};
    XSetClassHint(d, w, &hint);
    XMapWindow(d, w);
    XSync(d, False);
    // Only a viewable window can take the focus, so it is mapped and synced first.
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    return w;
  }
  testing::Xvfb server{{.screen = "320x240x24", .as_display = true}};
  // Declared after the server, because members are initialised in order and this one calls it.
  Display* d = server.display();
};

TEST(InputOverlay, ShowsHeldKeysButNothingTypedIntoAPasswordPrompt) {
  Xvfb x;
  ASSERT_NE(x.d, nullptr) << "Xvfb didn't start";
  const auto keys = layout_keys(overlay("W Shift", 64).layout);
  auto query = x11_key_state_query();
  x.focused_window("xterm");
  x.key(XK_w, true);
  // The right Shift exercises the second lookup, as the first tries only the left one.
  x.key(XK_Shift_R, true);
  EXPECT_EQ(query(keys), (std::vector<std::uint8_t>{1, 1}));
  x.key(XK_w, false);
  EXPECT_EQ(query(keys), (std::vector<std::uint8_t>{0, 1}));

  x.focused_window("pinentry-gtk-2");
  x.key(XK_w, true);
  EXPECT_EQ(query(keys), (std::vector<std::uint8_t>{0, 0}));  // fails closed
  x.key(XK_w, false);
  x.key(XK_Shift_R, false);

  // Without DISPLAY a new connection can't open, and the query then reports every key as up.
  unsetenv("DISPLAY");
  EXPECT_EQ(x11_key_state_query()(keys), (std::vector<std::uint8_t>{0, 0}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
