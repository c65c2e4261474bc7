/*
 * Checks the conversion first as a plain call, then on its thread. The direct calls look at the
 * chosen format, the byte count and the source and time carried over. The threaded test sends five
 * jobs and reads the list without its lock, which works because the conversion's destructor has
 * already joined the worker.
 */
#include "ziroraraz/engine/outputs/delay_conversion.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

std::shared_ptr<const std::vector<std::uint8_t>> pixels(std::vector<std::uint8_t> v) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(v));
}

TEST(DelayConversion, CapturesAreCopiedAndOpaqueEvenPicturesBecomeNv12) {
  std::vector<std::uint8_t> bgra(2 * 2 * 4, 0);
  bgra[0] = 10, bgra[1] = 20, bgra[2] = 30, bgra[3] = 40;
  // A capture's BGRA becomes opaque, so an even-sided one ends as NV12 of 6 bytes.
  const auto screen = convert_delay_job({1, 5, ScreenPicture{pixels(bgra), 2, 2}});
  ASSERT_TRUE(std::holds_alternative<Nv12Picture>(screen.picture));
  EXPECT_EQ(screen.bytes, 6U);
  EXPECT_EQ(screen.source, 1U);
  EXPECT_EQ(screen.time_ns, 5U);

  // The odd width of 3 keeps this one RGBA: 3 * 2 * 4 = 24 bytes, with each alpha of 9 raised to
  // 255.
  const auto odd = convert_delay_job({2, 0, ScreenPicture{pixels(std::vector<std::uint8_t>(24, 9)), 3, 2}});
  ASSERT_TRUE(std::holds_alternative<RgbaPicture>(odd.picture));
  const auto& rgba = *std::get<RgbaPicture>(odd.picture).bytes;
  EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4)), (std::vector<std::uint8_t>{9, 9, 9, 255}));
  EXPECT_EQ(odd.bytes, 24U);

  auto see_through = std::vector<std::uint8_t>(16, 255);
  // Byte 7 is the second pixel's alpha; 254 there is already enough to rule out NV12.
  see_through[7] = 254;
  EXPECT_TRUE(std::holds_alternative<RgbaPicture>(convert_delay_job({3, 0, RgbaPicture{pixels(see_through), 2, 2}}).picture));
  // 1920 * 1080 = 2,073,600 luma bytes and half as many for chroma.
  EXPECT_EQ(convert_delay_job({4, 0, RgbaPicture{pixels(std::vector<std::uint8_t>(1920 * 1080 * 4, 255)), 1920, 1080}}).bytes,
            3'110'400U);
}

TEST(DelayConversion, TheThreadConvertsWhatIsQueuedInOrderAndLetsGoOfCaptures) {
  std::shared_ptr<DelayResults> results;
  std::weak_ptr<const std::vector<std::uint8_t>> capture;
  {
    auto conv = start_delay_conversion();
    ASSERT_TRUE(conv.thread.joinable());
    results = conv.results;
    for (std::uint64_t k = 1; k <= 5; ++k) {
      auto bytes = pixels(std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(k)));
      // A weak reference doesn't keep the buffer alive, so its expiry shows that the stored result
      // holds a copy.
      if (k == 5) capture = bytes;
      ASSERT_EQ(conv.jobs.send(DelayJob{k, k, ScreenPicture{std::move(bytes), 2, 2}}), ChannelStatus::Ok);
    }
  }  // the sender goes: what is still queued is converted before the thread ends
  ASSERT_EQ(results->list.size(), 5U);
  for (std::uint64_t k = 1; k <= 5; ++k) EXPECT_EQ(results->list[k - 1].source, k);
  EXPECT_TRUE(capture.expired());
}

}  // namespace
}  // namespace corvalith::ziroraraz
