/*
 * Reduces the states of the main picture's destinations to one sentence or to nothing. Both entry
 * points copy the configuration, draw the same candidate list from it and judge the list inside
 * the state's update callbacks. A failure needs each candidate to be out of action; a reconnect
 * needs none to be live or paused and at least one to be reconnecting.
 */
#include "engine/golive/main_stream_reasons.hpp"

#include <string>
#include <variant>
#include <vector>

#include "engine/golive/destination_statuses.hpp"
#include "engine/golive/golive_model.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationConfig;
namespace state_of = golive::destination_state;

// Main picture, switched on, and not a standby backup of a destination switched on.
std::vector<const DestinationConfig*> candidates(const golive::GoLiveConfig& config) {
  // The pointers lead into the caller's `config`, so that copy must outlive the list and its
  // destinations must not change meanwhile; both callers keep it in a local.
  std::vector<const DestinationConfig*> out;
  for (const auto& d : config.destinations) {
    if (d.canvas != golive::DestinationCanvas::Main || !d.enabled) continue;
    const DestinationConfig* primary = primary_of_backup(config, d.id);
    // A backup whose primary is switched off stays in the list and is judged as a destination of
    // its own.
    if (primary && primary->enabled) continue;
    out.push_back(&d);
  }
  return out;
}

std::optional<std::string> backup_of(const golive::GoLiveConfig& config, const std::string& id) {
  const auto per = config.advanced.per.find(id);
  if (per == config.advanced.per.end()) return std::nullopt;
  return per->second.backup;
}

// Null when the id isn't running. The pointer leads into the map, so use it only inside the
// callback that lends the map.
template <class Running>
golive::StatusReader* status_in(Running& running, const std::string& id) {
  const auto it = running.find(id);
  return it == running.end() ? nullptr : &it->second.status;
}

}  // namespace

std::optional<std::string> main_failure_reason(GoLiveState& state) {
  const auto config = golive_config_clone(state);
  const auto list = candidates(config);
  if (list.empty()) return std::nullopt;
  return state.running.update([&](auto& running) {
    return state.paused.update([&](auto& paused) {
      return state.start_blocked_reasons.update([&](auto& reasons) {
        return state.failures.update([&](auto& kept) -> std::optional<std::string> {
          std::optional<std::string> reason;
          for (const DestinationConfig* d : list) {
            // One paused candidate settles the answer as none, even when the others have failed.
            if (paused.contains(d->id)) return std::nullopt;
            if (const auto backup = backup_of(config, d->id)) {
              auto* s = status_in(running, *backup);
              // A backup running in any state but Failed, reconnecting included, carries its
              // primary. A failed or absent one leaves the primary to be judged by itself.
              if (s && !std::holds_alternative<state_of::Failed>(s->get().state)) return std::nullopt;
            }
            if (auto* s = status_in(running, d->id)) {
              const golive::DestinationStatus now = s->get();
              const auto* failed = std::get_if<state_of::Failed>(&now.state);
              if (!failed) return std::nullopt;
              // Keeps the first reason but goes on, since a later candidate may still turn the
              // answer into none: "a" failed with "A" and "b" live gives none.
              if (!reason) reason = failed->reason;
              continue;
            }
            // Reached only when the destination isn't running, so a running status goes before a
            // kept failure.
            if (const auto k = kept.find(d->id); k != kept.end()) {
              const auto* failed = std::get_if<state_of::Failed>(&k->second.state);
              if (failed && !reason) reason = failed->reason;
              continue;
            }
            // A blocked start counts as out of action, but its text isn't returned: with every
            // candidate blocked the answer is none.
            if (reasons.contains(d->id)) continue;
            return std::nullopt;
          }
          return reason;
        });
      });
    });
  });
}

std::optional<std::string> main_reconnect_reason(GoLiveState& state) {
  const auto config = golive_config_clone(state);
  const auto list = candidates(config);
  return state.running.update([&](auto& running) -> std::optional<std::string> {
    std::vector<std::string> ids;
    for (const DestinationConfig* d : list) {
      if (const auto backup = backup_of(config, d->id)) {
        auto* s = status_in(running, *backup);
        // Narrower than in main_failure_reason: only a live backup ends the search, a reconnecting
        // one doesn't.
        if (s && std::holds_alternative<state_of::Live>(s->get().state)) return std::nullopt;
      }
      ids.push_back(d->id);
    }
    const auto statuses = destination_statuses_for(ids, running);
    // This pass over all statuses must end before a reason is picked. In a single pass, "a"
    // reconnecting and "b" live would give the reason of "a" before "b" was seen.
    for (const auto& s : statuses) {
      if (std::holds_alternative<state_of::Live>(s.state) || std::holds_alternative<state_of::Paused>(s.state)) {
        return std::nullopt;
      }
    }
    for (const auto& s : statuses) {
      if (const auto* r = std::get_if<state_of::Reconnecting>(&s.state)) return r->reason;
    }
    return std::nullopt;
  });
}

}  // namespace corvalith::engine
