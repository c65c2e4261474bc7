// The pure side of the overlay socket: which bus items an overlay takes, the
// one kind of frame for all overlays that a test session passes on, the
// snapshot frame with its fallback and test blanking, and the frames an
// overlay page sends back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/value.hpp"
#include "core/design/overlay.hpp"
#include "engine/bus/frames.hpp"
#include "server/engine_access.hpp"

namespace corvalith::server {

[[nodiscard]] bool overlay_target_matches(const core::Overlay& overlay, const engine::OverlayTarget& target);

// A "state" frame whose data has a "links" member (only a state frame's text is read).
[[nodiscard]] bool is_links_state_frame(const engine::OverlayFrame& frame);

// {"overlay": null, "state": {}}: sent when the snapshot cannot be built.
[[nodiscard]] json::Value fallback_snapshot();
// A test session shows no audience: its events, chat, labels, credits and
// pinned message are blanked.
void blank_for_test(json::Value& snapshot);
[[nodiscard]] engine::FrameText snapshot_frame(std::uint64_t seq, const json::Value& data);
[[nodiscard]] engine::FrameText revoked_frame();

// The kinds of a test session's sample events, by tick.
[[nodiscard]] std::string_view test_event_kind(std::uint64_t tick);

namespace inbound {
struct Hello {
  json::Value since_seq;
};
struct Ack {
  std::string alert_id;
  AckPhase phase = AckPhase::Started;
};
struct Visibility {
  bool visible = false;
};
}  // namespace inbound
using Inbound = std::variant<inbound::Hello, inbound::Ack, inbound::Visibility>;

// None for anything that is not exactly one of the three frames.
[[nodiscard]] std::optional<Inbound> read_inbound_frame(std::string_view text);

}  // namespace corvalith::server
