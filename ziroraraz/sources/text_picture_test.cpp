#include "ziroraraz/sources/text_picture.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

TextStyle plain(float size) {
  TextStyle s;
  s.face = "DejaVu Sans";
  s.size = size;
  s.color1 = 0xFF0000FF;  // opaque red
  return s;
}

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink ink_of(const Picture& p) {
  Ink ink;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      if (p.bytes[(y * p.width + x) * 4 + 3] > 127) {
        ink.left = std::min<int>(ink.left, static_cast<int>(x));
        ink.right = std::max<int>(ink.right, static_cast<int>(x));
        ink.top = std::min<int>(ink.top, static_cast<int>(y));
        ink.bottom = std::max<int>(ink.bottom, static_cast<int>(y));
      }
    }
  }
  return ink;
}

class TextPicture : public ::testing::Test {
 protected:
  Picture draw(std::string_view text, const TextStyle& s) { return render_text_picture(*renderer_, text, s); }
  std::shared_ptr<TextRenderer> renderer_ = new_text_renderer(std::nullopt);
};

TEST_F(TextPicture, DrawsAKnownFontAtItsMeasuredSize) {
  const auto h = draw("H", plain(40));
  EXPECT_EQ(h.height, 48U);  // one line of ceil(1.2 x 40)
  const auto ink = ink_of(h);
  // DejaVu Sans capitals stand 1493/2048 of the size: 29.2 pixels at 40.
  EXPECT_GE(ink.bottom - ink.top + 1, 29);
  EXPECT_LE(ink.bottom - ink.top + 1, 30);
  // Filled with the fill colour where fully covered.
  const auto* px = h.bytes.data() + ((ink.top + 10) * h.width + ink.left + 1) * 4;
  EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_FALSE(h.premultiplied);
  // A longer text is wider by its letters; two lines are twice as tall.
  EXPECT_GT(draw("HHHH", plain(40)).width, 3 * h.width);
  EXPECT_EQ(draw("H\nH", plain(40)).height, 96U);
  EXPECT_EQ(draw("H", plain(20)).height, 24U);
  EXPECT_EQ(draw("H", plain(21)).height, 26U);
  EXPECT_EQ(draw("H", plain(0.5F)).height, 2U);  // size 1: line height ceil(1.2)
}

TEST_F(TextPicture, MarginsShadowsAndWrappingSizeThePicture) {
  const auto base = draw("Hi", plain(30));
  auto shadowed = plain(30);
  shadowed.drop_shadow = true;
  const auto s = draw("Hi", shadowed);
  EXPECT_EQ(s.width, base.width + 4);
  EXPECT_EQ(s.height, base.height + 4);
  EXPECT_EQ(ink_of(s).left, ink_of(base).left);  // the text does not move; the shadow lies right and below
  EXPECT_EQ(s.bytes[((ink_of(base).top + 10 + 4) * s.width + ink_of(base).right + 3) * 4 + 3], 255);

  auto outlined = plain(30);
  outlined.outline = true;
  EXPECT_EQ(draw("Hi", outlined).width, base.width + 4);  // margin 2 each side
  outlined.margin = 12;
  EXPECT_EQ(draw("Hi", outlined).width, base.width + 28);
  auto unoutlined = plain(30);
  unoutlined.outline_width = 9;
  EXPECT_EQ(draw("Hi", unoutlined).width, base.width);

  auto wrapped = plain(30);
  wrapped.wrap = true;
  wrapped.wrap_width = 300;
  EXPECT_EQ(draw("Hi", wrapped).width, 300U);
  wrapped.wrap_width = 60;
  const auto lines = draw("HHH HHH HHH", wrapped);
  EXPECT_EQ(lines.width, 60U);
  EXPECT_GE(lines.height, 3U * 36);  // broken into at least three lines
  EXPECT_EQ(draw("", plain(30)).width, 1U);
}

int yellow_pixels(const Picture& p, std::uint32_t from_x) {
  int yellow = 0;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = from_x; x < p.width; ++x) {
      const auto* px = p.bytes.data() + (y * p.width + x) * 4;
      if (px[0] > 200 && px[1] > 150 && px[2] < 110 && px[3] > 200) ++yellow;
    }
  }
  return yellow;
}

TEST_F(TextPicture, DrawsEmojiInColourFromAColourFont) {
  // DejaVu Sans has the grinning face only as an outline: as an emoji it comes from
  // the colour emoji font, at the text's size and in its own colours.
  const auto h = draw("H", plain(40));
  const auto both = draw("H\xF0\x9F\x98\x80", plain(40));
  EXPECT_EQ(both.height, h.height);
  EXPECT_GE(both.width, h.width + 35);
  EXPECT_LE(both.width, h.width + 60);
  EXPECT_GT(yellow_pixels(both, h.width), 300);
  // The letter before it keeps the style's fill colour.
  const auto ink = ink_of(h);
  const auto* px = both.bytes.data() + ((ink.top + 10) * both.width + ink.left + 3) * 4;
  EXPECT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), (std::array<int, 3>{255, 0, 0}));
  // With the text selector after it, it is the style's own outline in the fill colour.
  EXPECT_EQ(yellow_pixels(draw("H\xF0\x9F\x98\x80\xEF\xB8\x8E", plain(40)), h.width), 0);
  // Sequences stay one picture: a woman joined to a laptop, a flag of two letters.
  const auto one = draw("\xF0\x9F\x98\x80", plain(40)).width;
  for (const char* sequence : {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8"}) {
    EXPECT_NEAR(draw(sequence, plain(40)).width, one, 2) << sequence;
  }
}

TEST_F(TextPicture, EmptiesTheGlyphCacheEvery2000Renders) {
  for (int i = 0; i < 1999; ++i) (void)draw("a", plain(12));
  EXPECT_GT(renderer_->cached_glyphs(), 0U);
  EXPECT_EQ(renderer_->renders(), 1999U);
  (void)draw("b", plain(12));
  EXPECT_EQ(renderer_->renders(), 0U);
  EXPECT_EQ(renderer_->cached_glyphs(), 1U);  // only what the 2000th render drew
}

TEST(CountdownText, FormatsTheTimeLeft) {
  struct Case {
    std::optional<std::pair<std::uint64_t, std::uint32_t>> left;
    const char* want;
  };
  const Case cases[] = {{std::pair{3661ULL, 0U}, "in 1:01:01"}, {std::pair{3599ULL, 200'000'000U}, "in 1:00:00"},
                        {std::pair{59ULL, 1U}, "in 0:59"},      {std::pair{59ULL, 1'000'000U}, "in 1:00"},
                        {std::pair{247ULL, 0U}, "in 4:07"},     {std::pair{0ULL, 0U}, "now"},
                        {std::nullopt, "now"}};
  for (const auto& c : cases) EXPECT_EQ(format_countdown_text("in ", "now", c.left), c.want);
}

}  // namespace
}  // namespace corvalith::ziroraraz
