/*
 * Decides at each tick which destinations move to the lighter stream and which return to the full
 * one, and hands the moves back as actions. route_step first ends holds that have run out, then
 * forgets old returns, then counts slow ticks in a row for the eligible destinations. RouteWatch
 * carries the strikes, running holds and recent returns between ticks.
 */
#include "golive/health/route_watch.hpp"

#include <algorithm>

namespace corvalith::golive {
namespace {

constexpr std::uint64_t kEligibleAfterMs = 5000;
constexpr std::uint32_t kStrikesToMove = 5;  // the sixth slow tick moves it
constexpr auto kFirstHold = std::chrono::seconds(120);
constexpr auto kLongestHold = std::chrono::seconds(1200);
constexpr auto kRememberReturn = std::chrono::seconds(300);

}  // namespace

std::vector<std::string> filter_below_share(std::span<const ShareRecord> records, std::uint8_t share,
                                            const std::map<std::string, std::uint64_t, std::less<>>& remembered) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    if (r.wanted == 0) continue;
    const auto it = remembered.find(r.name);
    const bool grew = it != remembered.end() && r.count > it->second;
    // Multiplying in 64 bits avoids rounding and overflow: at share 80 and wanted 6000, a measured
    // 4799 is below and 4800 is not.
    const bool below = static_cast<std::uint64_t>(r.measured) * 100 < static_cast<std::uint64_t>(share) * r.wanted;
    if (grew || below) out.push_back(r.name);
  }
  return out;
}

std::vector<RouteAction> route_step(RouteWatch& w, std::chrono::steady_clock::time_point now,
                                    std::span<const DestinationSample> samples, std::uint8_t route_pct) {
  std::vector<RouteAction> out;
  for (auto it = w.on_lighter.begin(); it != w.on_lighter.end();) {
    const auto elapsed = now > it->second.since ? now - it->second.since : std::chrono::steady_clock::duration::zero();
    if (elapsed >= it->second.hold) {
      // The finished hold is kept with its length, so that a quick fallback can double it.
      w.recent_full[it->first] = RouteWatch::Hold{now, it->second.hold};
      out.emplace_back(route_action::TryFull{it->first});
      it = w.on_lighter.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(w.recent_full, [&](const auto& e) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - e.second.since) >= kRememberReturn;
  });
  std::vector<const DestinationSample*> eligible;
  for (const auto& s : samples) {
    // A destination released above is eligible again in this same tick, and starts without strikes
    // because none are kept while it is on the lighter stream.
    if (s.live_ms >= kEligibleAfterMs && !w.on_lighter.contains(s.id)) eligible.push_back(&s);
  }
  std::vector<ShareRecord> records;
  std::map<std::string, std::uint64_t, std::less<>> remembered;
  for (const auto& [id, st] : w.strikes) remembered[id] = st.dropped;
  for (const auto* s : eligible) records.push_back({s->id, s->dropped, s->kbps, s->expected_kbps});
  const auto slow = filter_below_share(records, route_pct, remembered);
  // If several destinations are eligible and all are slow, the trouble isn't one route: nobody
  // gets a strike and the counts go back to 0. A lone destination has nothing to be compared with,
  // so its slow ticks count.
  const bool route_problem = eligible.size() == 1 || slow.size() < eligible.size();
  std::map<std::string, RouteWatch::Strikes, std::less<>> fresh;
  for (const auto* s : eligible) {
    std::uint32_t count = 0;
    if (route_problem && !slow.empty() && std::find(slow.begin(), slow.end(), s->id) != slow.end()) {
      const auto prev = w.strikes.find(s->id);
      count = prev == w.strikes.end() ? 1 : prev->second.count + 1;
    }
    if (count > kStrikesToMove) {
      auto hold = kFirstHold;
      if (const auto recent = w.recent_full.find(s->id); recent != w.recent_full.end()) {
        // Falling back within 300 s of each return gives holds of 120, 240, 480, 960 and then 1200
        // s.
        hold = std::min<std::chrono::seconds>(recent->second.hold * 2, kLongestHold);
        w.recent_full.erase(recent);
      }
      w.on_lighter[s->id] = RouteWatch::Hold{now, hold};
      out.emplace_back(route_action::TakeLighter{s->id, hold});
    } else {
      fresh[s->id] = RouteWatch::Strikes{count, s->dropped};
    }
  }
  // Replacing the whole map drops destinations that are no longer eligible and stores this tick's
  // drop counts for the next comparison.
  w.strikes = std::move(fresh);
  return out;
}

// The entry in recent_full stays, so the id still gets a doubled hold if it falls back soon.
void forget_route_state(RouteWatch& w, std::string_view id) {
  if (auto it = w.on_lighter.find(id); it != w.on_lighter.end()) w.on_lighter.erase(it);
  if (auto it = w.strikes.find(id); it != w.strikes.end()) w.strikes.erase(it);
}

void reset_route_watch(RouteWatch& w) { w = RouteWatch{}; }

bool route_on_lighter(const RouteWatch& w, std::string_view id) { return w.on_lighter.find(id) != w.on_lighter.end(); }

}  // namespace corvalith::golive
