/*
 * Reads and changes the shared go-live state, and answers questions about a configuration without
 * touching that state. Tables are reached through get, set, read and update, and what leaves them
 * is a copy or a shared pointer, so results stay usable after the lock is gone. get_or_create_hub
 * makes hubs on first use, destination_feed_group picks one for a destination and retire_group_hub
 * ends one. A function that needs two tables visits them one after another, so it doesn't see both
 * at the same instant.
 */
#include "engine/golive/golive_model.hpp"

#include <algorithm>
#include <utility>

#include "engine/engine.hpp"
#include "engine/golive/live_flag.hpp"
#include "golive/direct/direct_target.hpp"

namespace corvalith::engine {

using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::DestinationKind;
using golive::GoLiveConfig;

GoLiveConfig golive_config_clone(const GoLiveState& state) { return state.config.get(); }

// Replaces the whole configuration, so a caller that clones, edits and sets also overwrites
// whatever was set in between.
void set_golive_config(GoLiveState& state, GoLiveConfig config) { state.config.set(std::move(config)); }

std::vector<NamedHub> list_hubs(const GoLiveState& state) {
  return state.hubs.read([](const auto& hubs) {
    std::vector<NamedHub> out;
    out.reserve(hubs.size());
    for (const auto& [name, entry] : hubs) out.push_back({name, entry.vertical, entry.hub});
    return out;
  });
}

// Looks with a read first and takes the update only when the name is missing. Another caller may
// add the name between the two steps; try_emplace then inserts nothing and both get the same hub.
// The vertical flag counts only on creation, and an existing entry keeps its own.
std::shared_ptr<golive::MediaHub> get_or_create_hub(GoLiveState& state, const std::string& name, bool vertical) {
  auto found = state.hubs.read([&](const auto& hubs) -> std::shared_ptr<golive::MediaHub> {
    auto it = hubs.find(name);
    return it == hubs.end() ? nullptr : it->second.hub;
  });
  if (found) return found;
  bool created = false;
  auto hub = state.hubs.update([&](auto& hubs) {
    // Goes in with a null hub that is filled before the update ends, so the functions that
    // dereference hubs under the lock don't meet a null. An existing name costs no new hub.
    auto [it, inserted] = hubs.try_emplace(name, HubEntry{nullptr, vertical});
    if (inserted) {
      it->second.hub = golive::new_media_hub();
      created = true;
    }
    return it->second.hub;
  });
  // Raised after the update has returned, and only by the caller that made the hub.
  if (created) state.changed.raise();
  return hub;
}

bool hub_is_live(const golive::MediaHub& hub) { return hub.stream_state().get().active; }

bool any_hub_live(const GoLiveState& state) {
  return state.hubs.read([](const auto& hubs) {
    return std::any_of(hubs.begin(), hubs.end(), [](const auto& h) { return hub_is_live(*h.second.hub); });
  });
}

std::vector<golive::RunningEncodeGroup> live_encode_groups(const GoLiveState& state) {
  std::vector<golive::RunningEncodeGroup> groups;
  for (const auto& [key, g] : state.live_groups.get()) groups.push_back({key, g.quality, g.renditions});
  return groups;
}

std::vector<golive::OnAirSender> on_air_senders(const GoLiveState& state) {
  return state.running.read([](const auto& running) {
    std::vector<golive::OnAirSender> out;
    for (const auto& [id, r] : running) out.push_back({id, r.group});
    return out;
  });
}

bool any_stream_live(const Engine& engine) { return engine.live_flag().get() || any_hub_live(engine.golive()); }

// Goes by each entry's vertical flag, not by its name, so for the main canvas a live light hub
// counts as well.
bool canvas_hub_live(const GoLiveState& state, golive::DestinationCanvas canvas) {
  const bool vertical = canvas == golive::DestinationCanvas::Vertical;
  return state.hubs.read([&](const auto& hubs) {
    return std::any_of(hubs.begin(), hubs.end(),
                       [&](const auto& h) { return h.second.vertical == vertical && hub_is_live(*h.second.hub); });
  });
}

bool named_hub_live(const GoLiveState& state, std::string_view name) {
  return state.hubs.read([&](const auto& hubs) {
    auto it = hubs.find(std::string(name));
    return it != hubs.end() && hub_is_live(*it->second.hub);
  });
}

// Ends the hub's stream. A hub made for an encode group also leaves the table, while the main,
// light and vertical hubs stay there for the next stream. An unknown name does nothing.
void retire_group_hub(GoLiveState& state, const std::string& name) {
  auto hub = state.hubs.update([&](auto& hubs) -> std::shared_ptr<golive::MediaHub> {
    auto it = hubs.find(name);
    if (it == hubs.end()) return nullptr;
    // Copied before the erase, which destroys the entry; the copy keeps the hub alive for ending
    // its stream after the update.
    auto found = it->second.hub;
    if (name != kMainHub && name != kLightHub && name != kVerticalHub) hubs.erase(it);
    return found;
  });
  if (hub && hub_is_live(*hub)) golive::hub_end_stream(*hub);
}

bool golive_session_active(const GoLiveState& state) {
  if (state.live_groups.read([](const auto& live) { return !live.empty(); })) return true;
  return state.live.load();
}

bool vertical_destination_enabled(const GoLiveState& state) {
  const auto config = golive_config_clone(state);
  // When this is set, the answer is no whatever the destinations say.
  if (config.aitum_ok) return false;
  return std::any_of(config.destinations.begin(), config.destinations.end(), [](const DestinationConfig& d) {
    return d.enabled && d.canvas == DestinationCanvas::Vertical;
  });
}

std::set<std::string> live_group_names(const GoLiveState& state) {
  return state.live_groups.read([](const auto& live) {
    std::set<std::string> names;
    for (const auto& [name, group] : live) names.insert(name);
    return names;
  });
}

// A name given by the user counts only for a custom server: a Twitch destination called "Mine" is
// still labelled "Twitch". A missing or empty name gives "Custom server".
std::string destination_platform_label(const DestinationConfig& d) {
  switch (d.kind) {
    case DestinationKind::Twitch: return "Twitch";
    case DestinationKind::Youtube: return d.canvas == DestinationCanvas::Vertical ? "YouTube Shorts live" : "YouTube";
    case DestinationKind::Kick: return "Kick";
    case DestinationKind::Custom: break;
  }
  return d.name && !d.name->empty() ? *d.name : "Custom server";
}

// The pointer leads into the given configuration, so that must outlive it and its destinations
// must not be changed meanwhile. Passing a temporary, such as a fresh clone, would leave it
// dangling.
const DestinationConfig* find_destination(const GoLiveConfig& config, std::string_view id) {
  auto it = std::find_if(config.destinations.begin(), config.destinations.end(),
                         [&](const DestinationConfig& d) { return d.id == id; });
  return it == config.destinations.end() ? nullptr : &*it;
}

// Returns the first destination, in configuration order, whose options name this id as backup. It
// may be switched off, so callers check that themselves. The pointer is bound to the
// configuration, as with find_destination.
const DestinationConfig* primary_of_backup(const GoLiveConfig& config, std::string_view id) {
  for (const auto& d : config.destinations) {
    auto per = config.advanced.per.find(d.id);
    if (per != config.advanced.per.end() && per->second.backup == id) return &d;
  }
  return nullptr;
}

// The set holds ids of primaries, not of backups. If "a" is on and has "b" as backup, "b" is
// enabled exactly when the set contains "a", whatever its own switch says. If "a" is off, or
// nothing names "b" as backup, its own switch decides.
bool destination_is_enabled(const GoLiveConfig& config, const std::set<std::string>& standbys,
                            const DestinationConfig& d) {
  const DestinationConfig* primary = primary_of_backup(config, d.id);
  if (primary && primary->enabled) return standbys.contains(primary->id);
  return d.enabled;
}

bool is_direct_address(const DestinationConfig& d) { return d.url && golive::direct_kind_of(*d.url).has_value(); }

bool whip_simulcast_enabled(const GoLiveConfig& config, const DestinationConfig& d) {
  if (d.canvas != DestinationCanvas::Main || !d.url || golive::direct_kind_of(*d.url) != golive::DirectKind::Whip) {
    return false;
  }
  auto per = config.advanced.per.find(d.id);
  return per != config.advanced.per.end() && per->second.simulcast;
}

// Goes by the configuration alone; wants_light_stream also counts a destination that the route
// tracker has moved to the lighter stream. Neither holds for a direct address or off the main
// canvas.
bool uses_light_stream(const DestinationConfig& d) {
  return d.light && d.canvas == DestinationCanvas::Main && !is_direct_address(d);
}

bool wants_light_stream(const GoLiveState& state, const DestinationConfig& d) {
  if (d.canvas != DestinationCanvas::Main || is_direct_address(d)) return false;
  return d.light || state.route_tracker.read([&](const auto& t) { return golive::route_on_lighter(t, d.id); });
}

void mark_destinations_for_main(GoLiveState& state, const GoLiveConfig& config) {
  state.route_tracker.update([&](golive::RouteWatch& t) {
    for (const auto& d : config.destinations) {
      // Destinations set to light keep their route state, since wants_light_stream is already true
      // for them without it.
      if (!uses_light_stream(d)) golive::forget_route_state(t, d.id);
    }
  });
}

// Tries the planned group first, then the vertical hub, then the light one, and falls back to
// main. The hub it returns is created if it doesn't exist yet.
FeedGroup destination_feed_group(GoLiveState& state, const DestinationConfig& d, const golive::EncodePlan* plan) {
  const bool groups = state.live_groups.read([](const auto& live) { return !live.empty(); });
  // A plan counts only while encode groups are live, and a destination it doesn't list falls
  // through to the fixed hubs.
  if (groups && plan) {
    if (auto it = plan->destinations.find(d.id); it != plan->destinations.end()) {
      const std::string& name = it->second.group_id;
      const bool vertical = it->second.quality.canvas == DestinationCanvas::Vertical;
      return {name, get_or_create_hub(state, name, vertical), name == kLightHub};
    }
  }
  if (d.canvas == DestinationCanvas::Vertical) {
    return {std::string(kVerticalHub), get_or_create_hub(state, std::string(kVerticalHub), true), false};
  }
  auto light = get_or_create_hub(state, std::string(kLightHub), false);
  // Wanting the light stream isn't enough: until its hub is live the destination is fed from main,
  // so it isn't attached to a hub with no stream.
  if (wants_light_stream(state, d) && hub_is_live(*light)) return {std::string(kLightHub), std::move(light), true};
  return {std::string(kMainHub), get_or_create_hub(state, std::string(kMainHub), false), false};
}

// Finds and removes the entry in one update, so when two callers ask for the same id only one gets
// it and the other gets nothing.
std::optional<RunningDestination> take_running(GoLiveState& state, const std::string& id) {
  return state.running.update([&](auto& running) -> std::optional<RunningDestination> {
    auto it = running.find(id);
    if (it == running.end()) return std::nullopt;
    RunningDestination taken = std::move(it->second);
    running.erase(it);
    return taken;
  });
}

// Tells each running destination whether another one is live. The list of live ids has to be
// complete before the second loop compares against it. With only "a" live, "a" gets false and "b"
// gets true; with both live, both get true.
void refresh_peer_signals(GoLiveState& state) {
  state.running.update([](auto& running) {
    std::vector<std::string> live;
    for (auto& [id, r] : running) {
      if (std::holds_alternative<golive::destination_state::Live>(r.status.get().state)) live.push_back(id);
    }
    for (auto& [id, r] : running) {
      const bool other = std::any_of(live.begin(), live.end(), [&](const std::string& l) { return l != id; });
      // Sent only on a change, so a refresh doesn't repeat the value already there.
      if (r.peer.get() != other) r.peer.send(other);
    }
  });
}

std::vector<golive::DestinationLiveSample> collect_destination_live_samples(GoLiveState& state) {
  // Read once, so all samples of one call carry the same time.
  const std::uint64_t now = golive::unix_ms_now();
  return state.running.update([&](auto& running) {
    std::vector<golive::DestinationLiveSample> out;
    out.reserve(running.size());
    for (auto& [id, r] : running) out.push_back(golive::destination_live_sample(id, r.status, now));
    return out;
  });
}

// Clears the canvas's destinations from both failure tables. Ids come from the given
// configuration, so entries of destinations no longer in it stay. The two updates are separate,
// and a reader in between can still find an id in failed_ids after its kept status is gone.
void forget_canvas_failures(GoLiveState& state, const GoLiveConfig& config, DestinationCanvas canvas) {
  std::vector<std::string> ids;
  for (const auto& d : config.destinations) {
    if (d.canvas == canvas) ids.push_back(d.id);
  }
  state.failures.update([&](auto& failures) {
    for (const auto& id : ids) failures.erase(id);
  });
  state.failed_ids.update([&](auto& failed) {
    for (const auto& id : ids) failed.erase(id);
  });
}

void record_golive_log(GoLiveState& state, std::string id, std::string label, bool on) {
  DestinationEvent event{std::move(id), std::move(label), golive::unix_ms_now(), on};
  state.golive_log.update([&](auto& log) {
    // A full log loses its oldest entry before the new one goes to the end, so entries stay in the
    // order they were recorded and the size stops at kGoLiveLogSize.
    if (log.size() >= kGoLiveLogSize) log.erase(log.begin());
    log.push_back(std::move(event));
  });
}

}  // namespace corvalith::engine
