/*
 * Copies the go-live tables into the plain lists that the live watch and auto quality rules take.
 * The destination lists all start at running_destinations, which turns the running table into rows
 * of id, group and status; the functions after it reshape those rows and keep nothing between
 * calls. Two calls in one tick therefore read the table twice and can see different counts, so
 * figures that must agree should come from one call. Labels, hubs and upload protection are tables
 * of their own, read apart from the rows.
 */
#include "show/watch/golive_samples.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "base/saturating.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/destination_status.hpp"

namespace corvalith::show {

namespace {

struct Running {
  std::string id;
  std::string group;
  golive::DestinationStatus status;
};

std::vector<Running> running_destinations(const engine::Engine& engine) {
  // The rows are built inside the table's callback and leave it as copies, so callers can work on
  // them without holding the table.
  return engine.golive().running.update([](std::map<std::string, engine::RunningDestination>& running) {
    std::vector<Running> out;
    out.reserve(running.size());
    for (auto& [id, d] : running) out.push_back({id, d.group, d.status.get()});
    return out;
  });
}

core::DestinationUpload upload_of(const Running& r, std::int64_t now_ms) {
  const bool live = std::holds_alternative<golive::destination_state::Live>(r.status.state);
  // The unsigned start time is capped at the signed maximum first, or a huge value would turn
  // negative in the cast and give a false long connection.
  const auto since = static_cast<std::int64_t>(std::min<std::uint64_t>(
      r.status.since_ms, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  // The time counts only while sending, and a start at or after `now_ms` gives 0 instead of
  // wrapping: now 15000 and since 12000 give 3000. Both must come from the same clock.
  const std::uint64_t live_for = live && now_ms > since ? static_cast<std::uint64_t>(now_ms - since) : 0;
  return {.name = r.id, .lost = r.status.dropped, .connected_ms = live_for, .connected = live};
}

}  // namespace

DroppedTotal golive_dropped_total(const engine::Engine& engine) {
  DroppedTotal out;
  for (const auto& r : running_destinations(engine)) out.dropped = base::add_saturating(out.dropped, r.status.dropped);
  out.paused = engine.golive().protection.read([](const golive::UploadProtection& p) { return !p.paused.empty(); });
  return out;
}

std::vector<core::DestinationUpload> golive_destination_rates(const engine::Engine& engine, std::int64_t now_ms) {
  std::vector<core::DestinationUpload> out;
  for (const auto& r : running_destinations(engine)) out.push_back(upload_of(r, now_ms));
  return out;
}

std::map<std::string, std::vector<core::DestinationUpload>> golive_destinations_by_group(const engine::Engine& engine,
                                                                                        std::int64_t now_ms) {
  std::map<std::string, std::vector<core::DestinationUpload>> out;
  // A group gets an entry with its first running destination, so a group that feeds none is
  // missing from the map, not present with an empty list.
  for (const auto& r : running_destinations(engine)) out[r.group].push_back(upload_of(r, now_ms));
  return out;
}

bool golive_hub_live(const engine::Engine& engine) {
  const auto hubs = engine.golive().hubs.get();
  // One active hub is enough, and an entry whose hub pointer is null is passed over before its
  // stream state is read.
  return std::any_of(hubs.begin(), hubs.end(),
                     [](const auto& h) { return h.second.hub && h.second.hub->stream_state().get().active; });
}

std::vector<core::DestinationCounter> golive_destination_counters(const engine::Engine& engine) {
  std::vector<core::DestinationCounter> out;
  for (const auto& r : running_destinations(engine)) {
    out.push_back({.name = r.id,
                   .lag = r.status.dropped,
                   .connected = std::holds_alternative<golive::destination_state::Live>(r.status.state)});
  }
  return out;
}

std::vector<core::DestinationRate> golive_destination_figures(const engine::Engine& engine) {
  const auto labels = engine.golive().platform_labels.get();
  std::vector<core::DestinationRate> out;
  for (const auto& r : running_destinations(engine)) {
    const auto label = labels.find(r.id);
    // A destination without a label goes by its id, so it still appears in the figures.
    out.push_back({.name = label != labels.end() ? label->second : r.id, .kbps = r.status.kbps, .dropped = r.status.dropped});
  }
  return out;
}

std::vector<core::DestinationReading> golive_destination_health(const engine::Engine& engine) {
  const auto labels = engine.golive().platform_labels.get();
  std::vector<core::DestinationReading> out;
  for (const auto& r : running_destinations(engine)) {
    const auto label = labels.find(r.id);
    out.push_back({.name = label != labels.end() ? label->second : r.id,
                   .up = std::holds_alternative<golive::destination_state::Live>(r.status.state)});
  }
  return out;
}

}  // namespace corvalith::show
