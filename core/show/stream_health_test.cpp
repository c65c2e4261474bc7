/*
 * Checks the score, rating and reason for chosen samples, then the JSON form of a verdict. Cases
 * of present state use a single sample, which has no differences to measure. Cases about counters
 * go through a helper that first stores a nearly empty sample at time 0, so the second sample's
 * figures are themselves the differences. The window test keeps its own history across calls to
 * see it fill, drop its oldest sample and start over.
 */
#include "core/show/stream_health.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

HealthSample base_sample(std::uint64_t at) {
  HealthSample s;
  s.at_ms = at;
  return s;
}

// The verdict of a history of two samples: first, then `second`.
HealthVerdict two(HealthSample second) {
  std::deque<HealthSample> h;
  HealthSample first = base_sample(0);
  // The stall check needs an output that had sent something, so the first sample gets 1 byte
  // unless the second has none.
  first.sent_bytes = second.sent_bytes == 0 ? 0 : 1;
  stream_health_verdict(h, first);
  return stream_health_verdict(h, second);
}

TEST(StreamHealth, SingleSamples) {
  struct Case {
    bool reconnecting, paused;
    std::uint8_t quality;
    double cpu;
    std::uint8_t score;
    HealthRating rating;
    std::optional<std::string> reason;
  };
  // Worked scores: quality 70 costs 30 / 3 = 10; a load of 92.5 costs 7.5, and 92.5 rounds to 93;
  // a load of 100 costs the full 15.
  const Case cases[] = {
      {false, false, 100, 10, 100, HealthRating::Great, std::nullopt},
      {true, false, 100, 10, 50, HealthRating::Shaky, "the stream is reconnecting"},
      {false, true, 100, 10, 80, HealthRating::Good, "a platform is paused"},
      {false, false, 70, 10, 90, HealthRating::Great, "quality is at 70%"},
      {false, false, 100, 92.5, 93, HealthRating::Great, "the computer is nearly at its limit"},
      {false, false, 100, 100, 85, HealthRating::Good, "the computer is nearly at its limit"},
  };
  for (const auto& c : cases) {
    std::deque<HealthSample> h;
    HealthSample s = base_sample(1000);
    s.reconnecting = c.reconnecting;
    s.paused = c.paused;
    s.quality_pct = c.quality;
    s.cpu = c.cpu;
    auto v = stream_health_verdict(h, s);
    EXPECT_EQ(v.score, c.score) << int(c.score);
    EXPECT_EQ(v.verdict, c.rating) << int(c.score);
    EXPECT_EQ(v.reason, c.reason) << int(c.score);
  }
}

TEST(StreamHealth, RatioPenaltiesAndReasons) {
  HealthSample s = base_sample(6000);
  s.frames = 1000;
  // 3 % of the frames, at 4 points a percent, costs 12.
  s.lagged = 30;
  auto v = two(s);
  EXPECT_EQ(v.score, 88);
  EXPECT_EQ(v.reason, "the computer is busy");
  EXPECT_EQ(v.detail, "Use fewer sources or a lower frame rate.");
  // 10 % reaches the cap of 40 exactly, so the larger count below scores the same.
  s.lagged = 100;
  EXPECT_EQ(two(s).score, 60);
  s.lagged = 900;  // capped at 40
  EXPECT_EQ(two(s).score, 60);
  s.lagged = 2;  // 0.8: lowers the score but is no reason
  v = two(s);
  EXPECT_EQ(v.score, 99);
  EXPECT_FALSE(v.reason);
  // Lag while encoding took most of the time: the encoder is to blame.
  s.lagged = 30;
  // 5,000 of 6,000 ms is 83 %, above the 60 % that blames the encoder.
  s.encoding_ms = 5000;
  EXPECT_EQ(two(s).reason, "the encoder can't keep up");
}

TEST(StreamHealth, StallsTiesAndWindow) {
  HealthSample s = base_sample(6000);
  s.frames = 180;
  s.sent_bytes = 1;  // unchanged since the first sample
  // 60 for the stall and 50 for this make 110, so the score stops at 0 and the larger penalty
  // gives the reason.
  s.reconnecting = true;
  auto v = two(s);
  EXPECT_EQ(v.score, 0);
  EXPECT_EQ(v.verdict, HealthRating::Poor);
  EXPECT_EQ(v.reason, "the stream has stopped sending");
  s.reconnecting = false;
  s.sent_bytes = 0;  // the output never started
  EXPECT_EQ(two(s).score, 100);

  // Lost packets at 5 % (20) and a paused platform (20): the later explains.
  HealthSample t = base_sample(6000);
  t.sent_frames = 1000;
  t.lost = 50;
  t.paused = true;
  EXPECT_EQ(two(t).reason, "a platform is paused");

  std::deque<HealthSample> h;
  for (int i = 0; i < 7; ++i) {
    HealthSample x = base_sample(1000u * i);
    x.frames = 100u * i;
    x.lagged = i == 0 ? 0 : 50;  // all the lag falls before the second sample
    stream_health_verdict(h, x);
  }
  EXPECT_EQ(h.size(), 6u);
  EXPECT_EQ(h.front().at_ms, 1000u);
  // Its frame count of 0 is below the last 600, which empties the history.
  HealthSample restart = base_sample(9000);
  EXPECT_EQ(stream_health_verdict(h, restart).score, 100);
  EXPECT_EQ(h.size(), 1u);
}

TEST(StreamHealth, VerdictForm) {
  EXPECT_EQ(json::to_text(HealthVerdict{}), R"({"score":100,"verdict":"great"})");
  EXPECT_EQ(json::to_text(HealthVerdict{50, HealthRating::Shaky, "r", "d"}),
            R"({"score":50,"verdict":"shaky","reason":"r","detail":"d"})");
}

}  // namespace
}  // namespace corvalith::core
