// How one destination is doing while it runs: its state, the network link it
// sends through, its link figures, what it dropped and its send rate. The
// destination's task writes it; the go-live loop and the "golive" frame read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/json/value_fwd.hpp"

namespace corvalith::golive {

namespace destination_state {
struct Waiting {
  bool operator==(const Waiting&) const = default;
};
struct Connecting {
  bool operator==(const Connecting&) const = default;
};
struct Live {
  bool operator==(const Live&) const = default;
};
struct Reconnecting {
  std::string reason;
  std::uint64_t retry_in_ms = 0;
  std::uint32_t attempt = 0;
  bool operator==(const Reconnecting&) const = default;
};
struct Failed {
  std::string reason;
  std::optional<std::string> detail;
  std::uint32_t attempts = 0;
  bool refused = false;  // the platform or server refused the stream
  bool operator==(const Failed&) const = default;
};
struct Stopped {
  bool operator==(const Stopped&) const = default;
};
struct Paused {
  std::string reason;
  std::uint64_t until_ms = 0;  // Unix milliseconds
  bool operator==(const Paused&) const = default;
};
}  // namespace destination_state

using DestinationState =
    std::variant<destination_state::Waiting, destination_state::Connecting, destination_state::Live,
                 destination_state::Reconnecting, destination_state::Failed, destination_state::Stopped,
                 destination_state::Paused>;

struct LinkStats {
  std::uint32_t rtt_ms = 0;
  float lost_pct = 0;  // not finite: null
  float resent_pct = 0;
  bool operator==(const LinkStats&) const = default;
};

struct DestinationStatus {
  std::optional<std::string> via;  // the network connection it sends through
  DestinationState state;
  std::optional<LinkStats> link;
  std::uint64_t dropped = 0;
  std::uint64_t sent_bytes = 0;  // kept by the rate refresh; never written out
  std::uint64_t since_ms = 0;    // Unix ms of the last change of state
  std::uint32_t kbps = 0;        // reset with every change of state
  bool operator==(const DestinationStatus&) const = default;
};

// "state" with the state's own members beside it, then "kbps", "dropped",
// "link" and "via" when known, and "since_ms".
[[nodiscard]] json::Value destination_status_to_json(const DestinationStatus& status);

}  // namespace corvalith::golive
