/*
 * Decides at each tick whether to pause one destination, resume one or do nothing. protect_step
 * adds the new rates to a short window per destination, judges each by its drops and its mean
 * rate, and turns the result into one shared run of slow or calm ticks that leads to a pause or a
 * resume. UploadProtection carries all of this between calls; new_upload_protection sets it up
 * with the first pause length from the rules.
 */
#include "golive/health/upload_protection.hpp"

#include <algorithm>

namespace corvalith::golive {
namespace {

constexpr std::size_t kWindowSamples = 3;
constexpr std::uint64_t kCheckedAfterMs = 3000;

bool has(std::span<const DestinationSample> samples, std::string_view id) {
  return std::any_of(samples.begin(), samples.end(), [&](const DestinationSample& s) { return s.id == id; });
}

}  // namespace

UploadProtection new_upload_protection(Rules rules) {
  UploadProtection p;
  p.rules = std::move(rules);
  p.next_pause = std::chrono::seconds(p.rules.first_pause_s);
  return p;
}

ProtectAction protect_step(UploadProtection& p, std::chrono::steady_clock::time_point now,
                           std::span<const DestinationSample> samples, std::span<const std::string> candidates) {
  // Without samples or expected rates there is nothing to judge, so the state stays as it is, tick
  // runs included.
  if (samples.empty() ||
      std::all_of(samples.begin(), samples.end(), [](const DestinationSample& s) { return s.expected_kbps == 0; })) {
    return protect_action::Nothing{};
  }
  // A destination that left the samples loses its window, so old rates don't count when it comes
  // back.
  std::erase_if(p.kbps_windows, [&](const auto& w) { return !has(samples, w.first); });
  for (const auto& s : samples) {
    auto it = std::find_if(p.kbps_windows.begin(), p.kbps_windows.end(), [&](const auto& w) { return w.first == s.id; });
    if (it == p.kbps_windows.end()) {
      p.kbps_windows.emplace_back(s.id, std::deque<std::uint32_t>{});
      it = p.kbps_windows.end() - 1;
    }
    it->second.push_back(s.kbps);
    if (it->second.size() > kWindowSamples) it->second.pop_front();
  }
  bool slow = false;
  for (const auto& s : samples) {
    if (s.live_ms < kCheckedAfterMs || s.expected_kbps == 0) continue;
    bool this_slow = false;
    const auto last = std::find_if(p.last_dropped.begin(), p.last_dropped.end(), [&](const auto& d) { return d.first == s.id; });
    // A grown drop count means slow at once, whatever the rate.
    if (last != p.last_dropped.end() && s.dropped > last->second) {
      this_slow = true;
    } else {
      const auto w = std::find_if(p.kbps_windows.begin(), p.kbps_windows.end(), [&](const auto& x) { return x.first == s.id; });
      std::uint64_t total = 0;
      for (auto v : w->second) total += v;
      const std::uint64_t average = total / w->second.size();
      // With 6000 expected and slow_pct 80, readings of 5000, 4700 and 4600 average 4766, which is
      // under 4800 and so slow.
      this_slow = static_cast<double>(s.expected_kbps) * p.rules.slow_pct / 100.0 > static_cast<double>(average);
    }
    slow = slow || this_slow;
  }
  // Replaced only after the loop above, which needs the counts of the tick before.
  p.last_dropped.clear();
  for (const auto& s : samples) p.last_dropped.emplace_back(s.id, s.dropped);
  if (slow) {
    ++p.slow_ticks;
    p.calm_ticks = 0;
  } else {
    ++p.calm_ticks;
    p.slow_ticks = 0;
  }
  const auto is_candidate = [&](std::string_view id) {
    return std::find(candidates.begin(), candidates.end(), id) != candidates.end();
  };
  // With a single sample nothing is paused, so the last live destination keeps running.
  if (samples.size() > 1 && p.slow_ticks >= p.rules.trouble_s) {
    std::optional<std::string> chosen;
    if (p.rules.first_to_pause && has(samples, *p.rules.first_to_pause) && is_candidate(*p.rules.first_to_pause)) {
      chosen = *p.rules.first_to_pause;
    } else {
      // Without a usable first choice, the ranking is searched from its end, so the lowest live
      // candidate is paused; resuming below goes from the front.
      for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (has(samples, *it)) {
          chosen = *it;
          break;
        }
      }
    }
    if (!chosen) return protect_action::Nothing{};
    // The next pause needs a full new run of slow ticks, which gives this one time to help.
    p.slow_ticks = 0;
    p.paused.push_back({*chosen, now + p.next_pause});
    // With a first pause of 60 s and a maximum of 300 s, the pauses last 60, 120, 240 and then 300
    // s.
    p.next_pause = std::min<std::chrono::nanoseconds>(p.next_pause * 2, std::chrono::seconds(p.rules.max_pause_s));
    return protect_action::Pause{*chosen};
  }
  if (p.calm_ticks >= p.rules.calm_s && !candidates.empty() && !p.paused.empty()) {
    for (const auto& c : candidates) {
      const bool due = std::any_of(p.paused.begin(), p.paused.end(),
                                   [&](const PausedDestination& d) { return d.id == c && d.resume_at <= now; });
      if (!due) continue;
      remove_named_entry(p, c);
      // Each resume needs a new calm run, so destinations come back one by one.
      p.calm_ticks = 0;
      return protect_action::Resume{c};
    }
  }
  return protect_action::Nothing{};
}

void reset_protection(UploadProtection& p) {
  p.paused.clear();
  p.last_dropped.clear();
  p.kbps_windows.clear();
  p.slow_ticks = 0;
  p.calm_ticks = 0;
  p.next_pause = std::chrono::seconds(p.rules.first_pause_s);
}

void remove_named_entry(UploadProtection& p, std::string_view id) {
  std::erase_if(p.paused, [&](const PausedDestination& d) { return d.id == id; });
}

void set_protection_rules(UploadProtection& p, Rules rules) {
  p.rules = std::move(rules);
  // While something is paused, the doubled length reached so far is kept.
  if (p.paused.empty()) p.next_pause = std::chrono::seconds(p.rules.first_pause_s);
}

}  // namespace corvalith::golive
