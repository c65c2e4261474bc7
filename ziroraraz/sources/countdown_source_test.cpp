/*
 * Checks the arithmetic of the time left with clock values passed in, then runs real feeds to see
 * what they publish. The second part depends on real time and on a text renderer.
 */
#include "ziroraraz/sources/countdown_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(Countdown, CountsToAMomentOrForALength) {
  spec::Countdown to{};
  to.to_time = true;
  to.target = 10'000'000;  // ms since 1970
  EXPECT_EQ(countdown_left(to, 10'000'000 - 3'599'200, 0, 0), (std::pair<std::uint64_t, std::uint32_t>{3599, 200'000'000}));
  EXPECT_EQ(countdown_left(to, 10'000'000, 0, 0), (std::pair<std::uint64_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(countdown_left(to, 10'000'001, 0, 0), std::nullopt);

  spec::Countdown length{};
  length.target = 27 * 3600;
  EXPECT_EQ(format_countdown_text("", "done", countdown_left(length, 0, 5, 5)), "27:00:00");
  // 400 ms left read as 0:01: a second that has begun counts as a whole one.
  EXPECT_EQ(format_countdown_text("", "done", countdown_left(length, 0, 5, 5 + 27 * 3600 * kNanosPerSecond - 400'000'000)),
            "0:01");
  // The count starts at 5, so this is 1 ns past the end.
  EXPECT_EQ(countdown_left(length, 0, 5, 6 + 27 * 3600 * kNanosPerSecond), std::nullopt);
}

TEST(Countdown, DrawsOnlyWhenItsTextChanges) {
  spec::Countdown c{};
  c.target = 3600;
  c.before = "in ";
  c.style.face = "DejaVu Sans";
  c.style.size = 16;
  auto feed = countdown_feed(c, new_text_renderer(std::nullopt));
  // Long enough for the first drawing and several rounds of the loop, yet well within the first
  // second.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // Three looks at the clock a second: the text changes once a second, so one picture.
  EXPECT_EQ(feed->progress().delivered, 1U);
  auto p = feed->take_picture(0);
  ASSERT_TRUE(p);
  EXPECT_GT(std::get<RgbaPicture>(*p).width, 30U);

  spec::Countdown over{};
  over.to_time = true;
  // 1 ms after the start of 1970 is long past, so the countdown is over in its first round.
  over.target = 1;
  auto ended = countdown_feed(over, new_text_renderer(std::nullopt));  // empty end text: 1 x 1, clear
  std::optional<SourcePicture> q;
  // Polls for up to about a second, since the first picture comes at a time the test cannot know.
  for (int i = 0; i < 100 && !q; ++i) {
    q = ended->take_picture(0);
    if (!q) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(q);
  EXPECT_EQ(*std::get<RgbaPicture>(*q).bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
