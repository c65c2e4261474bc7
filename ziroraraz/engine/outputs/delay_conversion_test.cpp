#include "ziroraraz/engine/outputs/delay_conversion.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

DelayJob mapped(std::uint8_t key, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> bgra) {
  DelayJob job;
  job.key[0] = key;
  job.picture = delay_picture::Mapped{std::make_shared<const std::vector<std::uint8_t>>(std::move(bgra)), w, h};
  return job;
}

TEST(DelayConversion, ReadBacksBecomeOpaqueRgbaAndThenNv12WhereTheSizeAllows) {
  std::vector<std::uint8_t> px(2 * 2 * 4, 0);
  px[0] = 10, px[1] = 20, px[2] = 30, px[3] = 40;
  const auto rgba = to_cpu_picture(mapped(1, 2, 2, px).picture);
  ASSERT_TRUE(std::holds_alternative<delay_picture::Rgba>(rgba));
  const auto& bytes = std::get<delay_picture::Rgba>(rgba).bytes;
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<std::uint8_t>{30, 20, 10, 255}));

  const auto even = convert_delay_job(mapped(1, 2, 2, px));
  ASSERT_TRUE(std::holds_alternative<delay_picture::Nv12>(even.picture));
  EXPECT_EQ(even.bytes, 6U);
  const auto odd = convert_delay_job(mapped(2, 3, 2, std::vector<std::uint8_t>(24, 9)));
  ASSERT_TRUE(std::holds_alternative<delay_picture::Rgba>(odd.picture));
  EXPECT_EQ(odd.bytes, 24U);

  DelayJob translucent{{}, delay_picture::Rgba{std::vector<std::uint8_t>(16, 255), 2, 2}};
  std::get<delay_picture::Rgba>(translucent.picture).bytes[7] = 254;
  EXPECT_TRUE(std::holds_alternative<delay_picture::Rgba>(convert_delay_job(std::move(translucent)).picture));
  DelayJob hd{{}, delay_picture::Rgba{std::vector<std::uint8_t>(1920 * 1080 * 4, 255), 1920, 1080}};
  EXPECT_EQ(convert_delay_job(std::move(hd)).bytes, 3'110'400U);
}

TEST(DelayConversion, TheThreadConvertsWhatIsQueuedInOrderAndLetsGoOfReadBacks) {
  std::shared_ptr<DelayResults> results;
  std::weak_ptr<const std::vector<std::uint8_t>> readback;
  {
    auto conv = start_delay_conversion();
    ASSERT_TRUE(conv);
    results = conv->results;
    for (std::uint8_t k = 1; k <= 5; ++k) {
      auto job = mapped(k, 2, 2, std::vector<std::uint8_t>(16, k));
      if (k == 5) readback = std::get<delay_picture::Mapped>(job.picture).bgra;
      ASSERT_EQ(conv->jobs.send(std::move(job)), ChannelStatus::Ok);
    }
  }  // the sender goes: what is still queued is converted before the thread ends
  ASSERT_EQ(results->list.size(), 5U);
  for (std::uint8_t k = 1; k <= 5; ++k) EXPECT_EQ(results->list[k - 1].key[0], k);
  EXPECT_TRUE(readback.expired());
}

}  // namespace
}  // namespace corvalith::ziroraraz
