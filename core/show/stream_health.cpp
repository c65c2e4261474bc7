/*
 * Turns cumulative stream counters into a score, a rating and one main reason. Each call adds the
 * sample to a history the caller owns, then takes the differences between the newest and the
 * oldest sample kept. Every difference or state that may be a problem becomes a trouble with a
 * penalty; the penalties are summed for the score, and the largest one supplies the reason and
 * advice. The history must belong to one stream and be passed to every call, since it is the only
 * memory between them.
 */
#include "core/show/stream_health.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(HealthRating, "poor", "shaky", "good", "great")

CORVALITH_JSON_RECORD_FORM(HealthVerdict, "HealthVerdict", json::field("score", &HealthVerdict::score),
                           json::field("verdict", &HealthVerdict::verdict),
                           json::field("reason", &HealthVerdict::reason, json::kDefault | json::kSkipNone),
                           json::field("detail", &HealthVerdict::detail, json::kDefault | json::kSkipNone))

namespace {

// Gives 0 for a counter that went back, where an unsigned subtraction would wrap to a huge number.
std::uint64_t delta(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// Each percent costs 4 points and the cap of 40 is reached at 10 %: 30 of 1,000 gives 12. With
// nothing to compare against there is no penalty.
double ratio_penalty(std::uint64_t num, std::uint64_t den) {
  if (den == 0) return 0;
  double r = std::min(static_cast<double>(num) / static_cast<double>(den), 1.0);
  return std::min(r * 400.0, 40.0);
}

// The detail is only a view, so it must point at text that outlives the list, such as a literal.
// The reason is owned because one of them is formatted.
struct Trouble {
  double penalty;
  std::string reason;
  std::string_view detail;
};

}  // namespace

// Goes through neighbouring samples and blames the encoder for an interval's whole lag when its
// load there is over 0.6. With 5,000 ms of encoding in 6,000 ms the load is 0.83. An interval in
// which no time passed adds to the total only.
double encoder_share_of_lag(const std::deque<HealthSample>& history) {
  double total = 0, encoder = 0;
  for (std::size_t i = 1; i < history.size(); ++i) {
    const auto& a = history[i - 1];
    const auto& b = history[i];
    auto lag = static_cast<double>(delta(b.lagged, a.lagged));
    total += lag;
    if (b.at_ms > a.at_ms) {
      double load = std::min(static_cast<double>(delta(b.encoding_ms, a.encoding_ms)) /
                                 static_cast<double>(b.at_ms - a.at_ms),
                             1.0);
      if (load > 0.6) encoder += lag;
    }
  }
  return total == 0 ? 0 : std::min(encoder / total, 1.0);
}

HealthVerdict stream_health_verdict(std::deque<HealthSample>& history, const HealthSample& sample) {
  // Must come before the push: the new sample then stands alone, is its own oldest, and all
  // differences are 0.
  if (!history.empty() && (sample.frames < history.back().frames || sample.sent_frames < history.back().sent_frames)) {
    history.clear();
  }
  history.push_back(sample);
  while (history.size() > kHealthHistory) history.pop_front();
  const HealthSample& first = history.front();
  const std::uint64_t frames = delta(sample.frames, first.frames);
  const bool short_window = delta(sample.at_ms, first.at_ms) < 5000;

  std::vector<Trouble> troubles;
  bool encoder_bound = encoder_share_of_lag(history) >= 0.5;
  troubles.push_back({ratio_penalty(delta(sample.lagged, first.lagged), frames),
                      encoder_bound ? "the encoder can't keep up" : "the computer is busy",
                      encoder_bound ? "Lower the resolution or the frame rate." : "Use fewer sources or a lower frame rate."});
  troubles.push_back({ratio_penalty(delta(sample.skipped, first.skipped), delta(sample.encoded, first.encoded)),
                      "the encoder is behind", "Use the hardware encoder, or a lower quality."});
  const std::uint64_t sent = delta(sample.sent_frames, first.sent_frames);
  troubles.push_back({ratio_penalty(delta(sample.dropped, first.dropped), sent), "the upload is struggling",
                      "Frames are being dropped on the way out. Lower the bitrate, or use a wired connection."});
  troubles.push_back({ratio_penalty(delta(sample.lost, first.lost), sent), "a platform is losing packets",
                      "The upload is struggling. Lower the bitrate, or use a wired connection."});
  if (sample.reconnecting) troubles.push_back({50, "the stream is reconnecting", "Check your internet connection."});
  // Needs at least 5 s between the samples, an output that had already sent something and 60
  // frames drawn since, so a stream just starting isn't called stalled.
  bool stalled = !short_window && first.sent_bytes != 0 && sample.sent_bytes == first.sent_bytes && frames >= 60;
  if (stalled) {
    troubles.push_back({60, "the stream has stopped sending",
                        "Frames are drawn but none are being sent. Stop and start the stream again."});
  }
  if (sample.paused) {
    troubles.push_back({20, "a platform is paused",
                        "Upload protection paused it to keep the others smooth. It comes back by itself."});
  }
  if (sample.quality_pct < 100) {
    // A third of the missing quality: 70 % costs 10 points.
    troubles.push_back({(100.0 - sample.quality_pct) / 3.0, fmt::format("quality is at {}%", sample.quality_pct),
                        "Auto quality lowered it to keep the stream smooth. It goes back up by itself."});
  }
  if (sample.cpu > 85.0) {
    troubles.push_back({std::min(sample.cpu - 85.0, 15.0), "the computer is nearly at its limit", "Close other apps."});
  }

  double sum = 0;
  const Trouble* top = nullptr;
  for (const auto& t : troubles) {
    // The score takes every penalty, but one under 1 point can't become the reason.
    sum += t.penalty;
    // On equal penalties the later trouble explains.
    if (t.penalty >= 1.0 && (!top || t.penalty >= top->penalty)) top = &t;
  }
  // Clamped before the cast, as the sum can pass 100: a stall while reconnecting costs 110 and
  // must give 0.
  double score = std::clamp(std::round(100.0 - sum), 0.0, 100.0);
  HealthVerdict v;
  v.score = static_cast<std::uint8_t>(score);
  v.verdict = v.score >= 90   ? HealthRating::Great
              : v.score >= 75 ? HealthRating::Good
              : v.score >= 50 ? HealthRating::Shaky
                              : HealthRating::Poor;
  if (v.score < 100 && top) {
    v.reason = top->reason;
    v.detail = std::string(top->detail);
  }
  return v;
}

}  // namespace corvalith::core
