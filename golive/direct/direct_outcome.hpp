// How one attempt of a direct destination (SRT, SRTLA, RIST or WHIP) ends;
// the record it is started with is DirectDestination.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "golive/direct/direct_checks.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/direct/link_error.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::golive {

// The stream it served ended or was replaced, or the hub went away.
struct DirectEnded {
  bool operator==(const DirectEnded&) const = default;
};
using DirectOutcome = std::variant<DirectEnded, LinkError>;

}  // namespace corvalith::golive
