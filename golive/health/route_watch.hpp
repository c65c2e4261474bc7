// The slow route check: a destination that stays slow while the others keep
// up goes to the lighter stream for a hold, then back to the full stream; one
// that falls back again soon after gets twice the hold, up to 20 minutes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "golive/health/upload_protection.hpp"

namespace corvalith::golive {

namespace route_action {
struct TakeLighter {
  std::string id;
  std::chrono::seconds hold{0};
  bool operator==(const TakeLighter&) const = default;
};
struct TryFull {
  std::string id;
  bool operator==(const TryFull&) const = default;
};
}  // namespace route_action
using RouteAction = std::variant<route_action::TakeLighter, route_action::TryFull>;

struct RouteWatch {
  struct Strikes {
    std::uint32_t count = 0;
    std::uint64_t dropped = 0;
  };
  struct Hold {
    std::chrono::steady_clock::time_point since;
    std::chrono::seconds hold{0};
  };
  std::map<std::string, Strikes, std::less<>> strikes;
  std::map<std::string, Hold, std::less<>> on_lighter;
  std::map<std::string, Hold, std::less<>> recent_full;  // `since`: when it went back
};

// Every TryFull first, then every TakeLighter in sample order.
[[nodiscard]] std::vector<RouteAction> route_step(RouteWatch& watch, std::chrono::steady_clock::time_point now,
                                                  std::span<const DestinationSample> samples, std::uint8_t route_pct);
void forget_route_state(RouteWatch& watch, std::string_view id);
void reset_route_watch(RouteWatch& watch);
[[nodiscard]] bool route_on_lighter(const RouteWatch& watch, std::string_view id);

// A record for filter_below_share.
struct ShareRecord {
  std::string name;
  std::uint64_t count = 0;
  std::uint32_t measured = 0;
  std::uint32_t wanted = 0;
};

// The names, in order, whose wanted value is set and whose count grew past the
// remembered one, or whose measured value is below `share` percent of wanted.
[[nodiscard]] std::vector<std::string> filter_below_share(std::span<const ShareRecord> records, std::uint8_t share,
                                                          const std::map<std::string, std::uint64_t, std::less<>>& remembered);

}  // namespace corvalith::golive
