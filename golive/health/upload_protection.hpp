// Upload protection: when the computer's upload can't carry every destination,
// one destination at a time is paused (each pause twice the last, up to a
// limit), and paused ones come back one at a time once the rest have been
// calm. A pure step per one-second tick; the caller carries out its action.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "golive/golive_config.hpp"

namespace corvalith::golive {

// One live destination's numbers for one tick.
struct DestinationSample {
  std::string id;
  std::uint64_t dropped = 0;
  std::uint64_t live_ms = 0;
  std::uint32_t kbps = 0;
  std::uint32_t expected_kbps = 0;  // what arrives at its hub; 0 unknown
};

struct PausedDestination {
  std::string id;
  std::chrono::steady_clock::time_point resume_at;
};

namespace protect_action {
struct Pause {
  std::string id;
  bool operator==(const Pause&) const = default;
};
struct Resume {
  std::string id;
  bool operator==(const Resume&) const = default;
};
struct Nothing {
  bool operator==(const Nothing&) const = default;
};
}  // namespace protect_action
using ProtectAction = std::variant<protect_action::Pause, protect_action::Resume, protect_action::Nothing>;

struct UploadProtection {
  std::vector<PausedDestination> paused;
  std::vector<std::pair<std::string, std::uint64_t>> last_dropped;
  std::vector<std::pair<std::string, std::deque<std::uint32_t>>> kbps_windows;
  Rules rules;
  std::chrono::nanoseconds next_pause{std::chrono::seconds(60)};
  std::uint32_t slow_ticks = 0;
  std::uint32_t calm_ticks = 0;
};

[[nodiscard]] UploadProtection new_upload_protection(Rules rules);

// `candidates`: the destinations protection may pause or bring back, in the caller's ranking.
[[nodiscard]] ProtectAction protect_step(UploadProtection& state, std::chrono::steady_clock::time_point now,
                                         std::span<const DestinationSample> samples,
                                         std::span<const std::string> candidates);
void reset_protection(UploadProtection& state);
void remove_named_entry(UploadProtection& state, std::string_view id);
void set_protection_rules(UploadProtection& state, Rules rules);

}  // namespace corvalith::golive
