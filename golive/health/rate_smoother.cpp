/*
 * Turns timed readings into one rate by weighting each reading with the time until the next one.
 * The mean is capped at the ceiling until it goes clearly above; then it is held and reported
 * uncapped until it comes back down. The window and the hold state live in the caller's
 * RateSmoother and carry over from call to call.
 */
#include "golive/health/rate_smoother.hpp"

#include <algorithm>
#include <limits>

namespace corvalith::golive {
namespace {

using std::chrono::nanoseconds;
constexpr auto kWindow = std::chrono::seconds(15);
constexpr std::int64_t kLongestSpanNs = 3'000'000'000;
constexpr std::int64_t kCoveredNs = 10'000'000'000;
// Two margins keep the state from flipping: with a ceiling of 6000, holding starts above 6400 and
// ends at 6200 or below.
constexpr std::uint32_t kUp = 400, kDown = 200;

std::uint32_t clamp_u32(unsigned __int128 v) {
  return static_cast<std::uint32_t>(std::min<unsigned __int128>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::uint32_t smooth_upload_rate(RateSmoother& s, std::chrono::steady_clock::time_point now, std::uint32_t kbps,
                                 std::uint32_t ceiling) {
  if (kbps == 0) {
    s.window.clear();
    s.holding = false;
    s.held = 0;
    s.last_time.reset();
    return 0;
  }
  auto t = now;
  // A time before the last sample is moved up to it, so the window stays sorted; a reading at the
  // same time replaces the earlier one.
  if (!s.window.empty() && s.window.back().at > t) t = s.window.back().at;
  if (s.window.empty() || s.window.back().at != t) s.window.push_back({t, 0});
  s.window.back().kbps = kbps;

  std::optional<std::chrono::steady_clock::time_point> cutoff;
  if (std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count() > 14) {
    // The newest sample at or before the cutoff stays, because its rate still covers the start of
    // the window.
    cutoff = t - kWindow;
    while (s.window.size() >= 2 && s.window[1].at <= *cutoff) s.window.pop_front();
  }
  unsigned __int128 weight = 0, sum = 0;
  if (s.window.size() >= 2) {
    for (std::size_t i = 0; i + 1 < s.window.size(); ++i) {
      auto from = s.window[i].at;
      if (cutoff && *cutoff > from) from = *cutoff;
      std::int64_t span = std::chrono::duration_cast<nanoseconds>(s.window[i + 1].at - from).count();
      // A gap counts for 3 s at most, so one reading before a long pause can't outweigh the rest.
      span = std::clamp<std::int64_t>(span, 0, kLongestSpanNs);
      if (span == 0) continue;
      weight += static_cast<unsigned __int128>(span);
      sum += static_cast<unsigned __int128>(span) * s.window[i].kbps;
    }
  }
  std::uint32_t result = 0;
  if (weight != 0) {
    const std::uint32_t mean = clamp_u32(sum / weight);
    const bool is_short = weight < static_cast<unsigned __int128>(kCoveredNs);
    if (s.holding) {
      // Under 10 s of weight is too little to end a hold, so the figure may rise but not fall
      // below the held one.
      if (is_short) {
        result = std::max(mean, s.held);
      } else if (mean > static_cast<std::uint64_t>(ceiling) + kDown) {
        s.held = mean;
        result = mean;
      } else {
        s.holding = false;
        result = std::min(mean, ceiling);
      }
    } else if (is_short || mean <= static_cast<std::uint64_t>(ceiling) + kUp) {
      result = std::min(mean, ceiling);
    } else {
      s.holding = true;
      s.held = mean;
      result = mean;
    }
  } else {
    // A single sample has no span to weigh, so the plain mean is used; the window holds at least
    // the sample just added.
    unsigned __int128 total = 0;
    for (const auto& sample : s.window) total += sample.kbps;
    const std::uint32_t mean = clamp_u32(total / s.window.size());
    result = s.holding ? std::max(mean, s.held) : std::min(mean, ceiling);
  }
  s.last_time = t;
  s.last_ceiling = ceiling;
  s.last_result = result;
  return result;
}

}  // namespace corvalith::golive
