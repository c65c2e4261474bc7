// The stream health verdict: from the stream's cumulative counters, sampled
// once per tick, a score from 0 to 100, a one-word verdict and, when
// something is wrong, the main reason with one piece of advice. The newest
// sample is compared with the oldest of the last six.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

// Counters are cumulative since the stream started.
struct HealthSample {
  std::uint64_t frames = 0;   // drawn by the engine
  std::uint64_t lagged = 0;   // drawn late
  std::uint64_t encoded = 0;  // taken by the video encoder
  std::uint64_t skipped = 0;  // skipped by the encoder
  std::uint64_t sent_frames = 0;
  std::uint64_t sent_bytes = 0;
  std::uint64_t dropped = 0;  // dropped by the stream output
  std::uint64_t lost = 0;     // lost packets over all destinations
  double cpu = 0;             // processor load, percent
  std::uint64_t encoding_ms = 0;
  std::uint64_t at_ms = 0;
  std::uint8_t quality_pct = 100;  // set by auto quality; 100 is full
  bool reconnecting = false;
  bool paused = false;  // upload protection paused a destination
};

enum class HealthRating : std::uint8_t { Poor, Shaky, Good, Great };
CORVALITH_JSON_ENUM(HealthRating);

struct HealthVerdict {
  std::uint8_t score = 100;
  HealthRating verdict = HealthRating::Great;
  std::optional<std::string> reason;
  std::optional<std::string> detail;  // the advice
  bool operator==(const HealthVerdict&) const = default;
};
CORVALITH_JSON_RECORD(HealthVerdict);

inline constexpr std::size_t kHealthHistory = 6;

// Adds the sample to the history (emptied first when a counter went
// backwards: a new stream) and scores it.
HealthVerdict stream_health_verdict(std::deque<HealthSample>& history, const HealthSample& sample);

// The share, 0 to 1, of the lagged frames in the history that fell in
// intervals where encoding took more than 60 % of the time.
double encoder_share_of_lag(const std::deque<HealthSample>& history);

}  // namespace corvalith::core
