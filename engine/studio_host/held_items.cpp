/*
 * Moves entries into and out of a HeldTable, taking its lock inside each function that touches it,
 * so none of those may be called with that lock already held. A caller reads `resets` before its
 * slow work and passes it to insert_held_entry, which refuses if take_held_items has raised the
 * counter since.
 */
#include "engine/studio_host/held_items.hpp"

#include <utility>

namespace corvalith::engine {

bool is_item_hold(PushHoldKind kind) { return kind == PushHoldKind::Show || kind == PushHoldKind::Hide; }

HeldItems take_held_items(HeldTable& table) {
  HeldItems taken;
  const std::lock_guard guard(table.lock);
  ++table.resets;
  for (auto& [key, entry] : table.held) taken.held.push_back(std::move(entry));
  table.held.clear();
  taken.pending = std::exchange(table.pending, {});
  return taken;
}

std::optional<HeldEntry> take_held_entry(HeldTable& table, std::string_view key) {
  const std::lock_guard guard(table.lock);
  auto held = table.held.find(std::string(key));
  if (held == table.held.end()) return std::nullopt;
  auto entry = std::move(held->second);
  table.held.erase(held);
  return entry;
}

bool insert_held_entry(HeldTable& table, std::uint64_t resets, std::string key, HeldEntry entry) {
  const std::lock_guard guard(table.lock);
  // A key already held keeps its first entry, so a repeat can't overwrite the `before` state.
  if (table.resets != resets || table.held.contains(key)) return false;
  table.held.emplace(std::move(key), std::move(entry));
  return true;
}

void remove_held_entry(HeldTable& table, std::string_view key) {
  const std::lock_guard guard(table.lock);
  table.held.erase(std::string(key));
}

}  // namespace corvalith::engine
