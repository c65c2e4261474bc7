/*
 * Sends the two preview requests through the test server and compares status, code and message,
 * then looks into the Studio's state to see what got through. Tables of bodies cover the limits on
 * both sides: values just past an edge must be refused, values on the edge must pass. Other tests
 * change who is calling, or run without a desktop, to pin down which refusal comes first.
 */
#include "server/routes/studio/scenes/preview_view_routes.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/routes/studio/state_studio_fixture.hpp"

namespace corvalith::server {
namespace {

class PreviewViewRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // Gives a good box, with extra members appended after a comma when there are some: passing
  // "vh":-1 yields {"x":10,"y":20,"w":320,"h":180,"vh":-1}. A row built on it can therefore fail
  // only through what it adds.
  static std::string box(const std::string& more = "") {
    return R"({"x":10,"y":20,"w":320,"h":180)" + (more.empty() ? "" : "," + more) + "}";
  }
};

// Repeats one hole n times as a JSON array. The comma goes before every element but the first, so
// n of 2 gives [one,one] and n of 0 gives [].
std::string holes(int n, const std::string& one) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + one;
  return out + "]";
}

// Every limit answers its own sentence, the reader's refusals come first, and a
// refused body never reaches the Studio: its kept placement stays absent.
TEST_F(PreviewViewRoutesTest, EachBrokenLimitAnswersItsSentence) {
  // This hole sits on its own limits, with width 0 and corner 200, so 65 of them can be refused
  // for their number alone.
  const std::string hole = R"({"x":0,"y":0,"w":0,"h":5,"r":200})";
  struct Case {
    std::string_view name;
    std::string body;
    std::string_view said;  // empty: the JSON reader's refusal
  };
  // Most rows break a single limit. The two rows with a program box show that its message still
  // begins with "rect", and that rect is checked before program when both are bad.
  const Case cases[] = {
      {"x past the edge", R"({"rect":{"x":-20000.5,"y":0,"w":5,"h":5}})", "rect: the box is off the window."},
      {"vh below 0", R"({"rect":)" + box(R"("vh":-1)") + "}", "rect: vh is the page's height, 0 to 16384."},
      {"w of 0", R"({"rect":{"x":0,"y":0,"w":0,"h":5}})", "rect: the box must be 1 to 16384 pixels wide and high."},
      {"h past 16384", R"({"rect":{"x":0,"y":0,"w":5,"h":16385}})",
       "rect: the box must be 1 to 16384 pixels wide and high."},
      {"a canvas of no width", R"({"rect":)" + box(R"("canvas":{"x":0,"y":0,"w":0,"h":4})") + "}",
       "canvas: inside the box, 1 to 16384 pixels wide and high."},
      {"bg past white", R"({"rect":)" + box(R"("bg":16777216)") + "}", "bg: a colour, 0 to 0xFFFFFF."},
      {"stripe past white", R"({"rect":)" + box(R"("stripe":16777216)") + "}", "stripe: a colour, 0 to 0xFFFFFF."},
      {"opacity above 1", R"({"rect":)" + box(R"("opacity":1.5)") + "}", "opacity: 0 to 1."},
      {"shade below 0", R"({"rect":)" + box(R"("shade":-0.1)") + "}", "shade: 0 to 1."},
      {"65 good holes", R"({"rect":)" + box(R"("holes":)" + holes(65, hole)) + "}", "holes: at most 64."},
      {"a corner of 200.5", R"({"rect":)" + box(R"("holes":[{"x":0,"y":0,"w":1,"h":1,"r":200.5}])") + "}",
       "holes: boxes of 0 to 20000 pixels near the box, corners 0 to 200."},
      {"a bad program box says rect", R"({"program":{"x":0,"y":30000,"w":5,"h":5}})",
       "rect: the box is off the window."},
      {"rect's sentence before program's", R"({"rect":{"x":0,"y":0,"w":0,"h":5},"program":{"x":0,"y":30000,"w":5,"h":5}})",
       "rect: the box must be 1 to 16384 pixels wide and high."},
      {"a negative bg", R"({"rect":)" + box(R"("bg":-1)") + "}", ""},
      {"no h", R"({"rect":{"x":0,"y":0,"w":5}})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = call("PUT", "/studio/engine/preview", c.body);
    EXPECT_EQ(a.status, 400) << a.text;
    EXPECT_EQ(code(a), "invalid");
    // For the reader's own refusals only the status and code are compared, so their wording may
    // change without breaking this test.
    if (!c.said.empty()) {
      EXPECT_EQ(message(a), c.said);
      EXPECT_TRUE(a.body["error"]["hint"].is_null()) << a.text;
    }
  }
  // Checked once after the whole table: a single body that slipped through with a rect would leave
  // a placement here.
  studio_->with_state([](studio::StudioState& s) { EXPECT_FALSE(s.views.preview.placement); });
}

// What passes the checks reaches the Studio, which keeps the placement for when
// it opens, and answers from its own sentences.
TEST_F(PreviewViewRoutesTest, GoodBoxesReachTheStudioAndItsRefusalsComeBack) {
  // Each number here is the last one allowed: x at -20000, w at 16384, h at 1, bg at 16777215
  // (0xFFFFFF), and 64 holes with corners of 200.
  const std::string edge_box =
      R"({"x":-20000,"y":0,"w":16384,"h":1,"bg":16777215,"holes":)" + holes(64, R"({"x":0,"y":0,"w":0,"h":5,"r":200})") + "}";
  // No main window: a present box is refused, an empty body closes all and answers 204.
  auto a = call("PUT", "/studio/engine/preview", R"({"rect":)" + edge_box + "}");
  EXPECT_EQ(a.status, 422) << a.text;
  EXPECT_EQ(message(a), "The Corvalith window isn't open.");
  EXPECT_EQ(call("PUT", "/studio/engine/preview", "{}").status, 204);

  // With the window reported as open, the same box gets past the 422 above and meets the next
  // refusal, that the Studio isn't started.
  studio_->with_state([&](studio::StudioState&) { studio_->views.main_window_open = [] { return true; }; });
  a = call("PUT", "/studio/engine/preview", R"({"rect":)" + edge_box + R"(,"vertical":)" + box() + "}");
  // The answer is an error, yet the placement is kept, as the state read below shows.
  EXPECT_EQ(a.status, 409) << a.text;
  EXPECT_EQ(code(a), "studio_stopped");
  EXPECT_EQ(message(a), "Start the Studio first.");
  EXPECT_EQ(a.body["error"]["hint"], "Press Start in Studio, Go live.");
  studio_->with_state([](studio::StudioState& s) {
    // ASSERT stops the lambda when there is no placement, so the lines below never dereference an
    // empty optional.
    ASSERT_TRUE(s.views.preview.placement);
    EXPECT_EQ(s.views.preview.placement->x, -20000);
    EXPECT_EQ(s.views.preview.placement->holes.size(), 64u);
    EXPECT_TRUE(s.views.vertical.placement);
  });
  // A body without a box forgets it.
  EXPECT_EQ(call("PUT", "/studio/engine/preview", R"({"rect":null})").status, 204);
  // The body held a null rect and no vertical at all, and both placements are gone: null and
  // absent mean the same.
  studio_->with_state([](studio::StudioState& s) {
    EXPECT_FALSE(s.views.preview.placement);
    EXPECT_FALSE(s.views.vertical.placement);
  });
}

TEST_F(PreviewViewRoutesTest, OnlyCssCursorNamesPass) {
  struct Case {
    std::string_view name;
    std::string body;
    unsigned status;
  };
  // The length limit is tested on both sides, 32 letters passing and 33 failing. The other refused
  // names each hold one character outside "a" to "z" and "-", or none at all.
  const Case cases[] = {
      {"a resize arrow", R"({"cursor":"nwse-resize"})", 204},
      {"32 letters", R"({"cursor":")" + std::string(32, 'a') + "\"}", 204},
      {"a capital", R"({"cursor":"Move"})", 400},
      {"a space", R"({"cursor":"all scroll"})", 400},
      {"a digit", R"({"cursor":"move2"})", 400},
      {"empty", R"({"cursor":""})", 400},
      {"33 letters", R"({"cursor":")" + std::string(33, 'a') + "\"}", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = call("PUT", "/studio/engine/preview/cursor", c.body);
    EXPECT_EQ(a.status, c.status) << a.text;
    if (c.status == 400) {
      EXPECT_EQ(message(a), "cursor: a CSS cursor name, like move or nwse-resize.");
    }
  }
  // The list holds just the two accepted names, in the order they were sent, so no refused name
  // got as far as the Studio.
  EXPECT_EQ(studio_->with_state([&](studio::StudioState&) { return studio_->cursors; }),
            (std::vector<std::string>{"nwse-resize", std::string(32, 'a')}));
}

// The views are the desktop window's page's: no API key reaches them, whatever its scope.
TEST_F(PreviewViewRoutesTest, KeysAreRefusedWhateverTheirScope) {
  // StudioControl is included to show that even the scope for steering the Studio doesn't open
  // these two routes.
  for (const auto scope : {core::ApiKeyScope::ReadOnly, core::ApiKeyScope::StudioControl}) {
    const auto key = api_key({scope});
    EXPECT_EQ(call("PUT", "/studio/engine/preview", "{}", key).status, 403);
    EXPECT_EQ(call("PUT", "/studio/engine/preview/cursor", R"({"cursor":"move"})", key).status, 403);
  }
  // The remote owner's call is refused as well, although it is made without an API key.
  EXPECT_EQ(remote_owner_call("PUT", "/studio/engine/preview", "{}").first, 403u);
  // The cursor name sent above is a valid one, so an empty list means the calls were stopped
  // because of the caller and not the name.
  EXPECT_TRUE(studio_->with_state([&](studio::StudioState&) { return studio_->cursors.empty(); }));
  // The same empty body succeeds from the default session, which shows that the 403s above didn't
  // come from the body.
  EXPECT_EQ(call("PUT", "/studio/engine/preview", "{}").status, 204);
}

// Without a desktop the boxes are still checked first.
class PreviewViewWithoutDesktopTest : public CoreRoutesTest {};

// A width of 0 answers 400 although there is no Studio to ask, and only the valid bodies get as
// far as studio_unavailable.
TEST_F(PreviewViewWithoutDesktopTest, ChecksFirstThenNoStudio) {
  EXPECT_EQ(call("PUT", "/studio/engine/preview", R"({"rect":{"x":0,"y":0,"w":0,"h":5}})").status, 400);
  const auto a = call("PUT", "/studio/engine/preview", "{}");
  EXPECT_EQ(a.status, 422) << a.text;
  EXPECT_EQ(code(a), "studio_unavailable");
  EXPECT_EQ(code(call("PUT", "/studio/engine/preview/cursor", R"({"cursor":"move"})")), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
