// The small questions go-live asks of its state: the working settings, the
// hubs and whether they carry a stream, which destinations are on, what feeds
// each one, their labels, and the destination log.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/golive/golive_state.hpp"
#include "golive/destination_live_sample.hpp"
#include "golive/golive_config.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_switch_check.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kMainHub = "main";
inline constexpr std::string_view kVerticalHub = "vertical";
inline constexpr std::string_view kLightHub = "light";

[[nodiscard]] golive::GoLiveConfig golive_config_clone(const GoLiveState& state);
// Replaces the working copy; the saved row is the caller's.
void set_golive_config(GoLiveState& state, golive::GoLiveConfig config);

struct NamedHub {
  std::string name;
  bool vertical = false;
  std::shared_ptr<golive::MediaHub> hub;
};
[[nodiscard]] std::vector<NamedHub> list_hubs(const GoLiveState& state);
// A new hub wakes `changed`.
std::shared_ptr<golive::MediaHub> get_or_create_hub(GoLiveState& state, const std::string& name, bool vertical);
[[nodiscard]] bool hub_is_live(const golive::MediaHub& hub);
[[nodiscard]] bool any_hub_live(const GoLiveState& state);
// What is on air, as the live switch check weighs it: the live encode groups, and
// every running destination with the group it takes.
[[nodiscard]] std::vector<golive::RunningEncodeGroup> live_encode_groups(const GoLiveState& state);
[[nodiscard]] std::vector<golive::OnAirSender> on_air_senders(const GoLiveState& state);
// A stream is coming in, from the Studio or an external OBS: the main picture
// is live or some hub carries a stream.
[[nodiscard]] bool any_stream_live(const Engine& engine);
// Some hub of that picture carries a stream.
[[nodiscard]] bool canvas_hub_live(const GoLiveState& state, golive::DestinationCanvas canvas);
[[nodiscard]] bool named_hub_live(const GoLiveState& state, std::string_view name);
// The group's hub ends its stream; a hub not named "main", "light" or
// "vertical" also leaves the registry.
void retire_group_hub(GoLiveState& state, const std::string& name);

// The Studio runs encode groups for go-live, or the session is live.
[[nodiscard]] bool golive_session_active(const GoLiveState& state);
// An enabled destination on the vertical canvas, unless the vertical picture
// comes from OBS's own vertical plug-in (the user said so: `aitum_ok`).
[[nodiscard]] bool vertical_destination_enabled(const GoLiveState& state);
[[nodiscard]] std::set<std::string> live_group_names(const GoLiveState& state);

// "Twitch", "YouTube", "YouTube Shorts live", "Kick", a custom server's name or "Custom server".
[[nodiscard]] std::string destination_platform_label(const golive::DestinationConfig& d);
[[nodiscard]] const golive::DestinationConfig* find_destination(const golive::GoLiveConfig& config, std::string_view id);
// The first destination that names `id` as its backup.
[[nodiscard]] const golive::DestinationConfig* primary_of_backup(const golive::GoLiveConfig& config, std::string_view id);
// A standby backup of an enabled primary is on only while it stands in for it.
[[nodiscard]] bool destination_is_enabled(const golive::GoLiveConfig& config, const std::set<std::string>& standbys,
                                          const golive::DestinationConfig& d);
// Main canvas, asks for the lighter stream, and not sent directly by the Studio.
[[nodiscard]] bool uses_light_stream(const golive::DestinationConfig& d);
// A WebRTC (WHIP) destination of the main canvas that sends simulcast, the
// lighter stream among its layers.
[[nodiscard]] bool whip_simulcast_enabled(const golive::GoLiveConfig& config, const golive::DestinationConfig& d);
[[nodiscard]] bool is_direct_address(const golive::DestinationConfig& d);

// Main canvas, pushed (not sent by the Studio), and asking for the lighter
// stream itself or moved to it for a slow route.
[[nodiscard]] bool wants_light_stream(const GoLiveState& state, const golive::DestinationConfig& d);
// Destinations moved to the lighter stream for a slow route go back to the full one.
void mark_destinations_for_main(GoLiveState& state, const golive::GoLiveConfig& config);

struct FeedGroup {
  std::string name;
  std::shared_ptr<golive::MediaHub> hub;
  bool light = false;
};
// While the Studio runs encode groups, the group `plan` gives the destination.
// Otherwise the vertical picture feeds the vertical canvas; the lighter
// stream, while it is live, those that ask for it; the main picture every other.
[[nodiscard]] FeedGroup destination_feed_group(GoLiveState& state, const golive::DestinationConfig& d,
                                               const golive::EncodePlan* plan = nullptr);

// Each running destination's peer cell: true while another running one is live.
void refresh_peer_signals(GoLiveState& state);
// The running record of `id` taken out of the running set; none when it isn't running.
[[nodiscard]] std::optional<RunningDestination> take_running(GoLiveState& state, const std::string& id);

// Every running destination's sample, in id order, against one reading of the clock.
[[nodiscard]] std::vector<golive::DestinationLiveSample> collect_destination_live_samples(GoLiveState& state);
// Forgets the failures seen of the destinations on `canvas`, so they are told again.
void forget_canvas_failures(GoLiveState& state, const golive::GoLiveConfig& config, golive::DestinationCanvas canvas);
// One on or off event, the oldest dropped past the log's size.
void record_golive_log(GoLiveState& state, std::string id, std::string label, bool on);

}  // namespace corvalith::engine
