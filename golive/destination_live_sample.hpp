// One destination's figures at one moment, for the watches that compare each
// snapshot with the one before: its dropped count and how long it has been live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "golive/status_updates.hpp"

namespace corvalith::golive {

struct DestinationLiveSample {
  std::string destination_id;
  std::uint64_t dropped = 0;
  std::uint64_t live_for_ms = 0;  // 0 unless live
  bool is_live = false;
  bool operator==(const DestinationLiveSample&) const = default;
};

// The record is read once, under its own lock, so its figures belong together.
// `now_ms` is the snapshot's one reading of the wall clock; a change stamped
// after it (the clock stepped back) counts as live for 0 ms.
[[nodiscard]] DestinationLiveSample destination_live_sample(std::string_view id, StatusReader& status,
                                                            std::uint64_t now_ms);

}  // namespace corvalith::golive
