// The engine's table of what push-to-hold keys hold: per key text the scene item
// or filter and its state before the press, the put-backs that failed for a
// passing reason and wait to be tried again, and a reset counter so a press whose
// list read raced a reset records nothing. Its lock is held for look-ups and
// changes only, never across a Studio call.
//
//   auto taken = take_held_items(engine.held_items());  // the table left empty
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::engine {

enum class PushHoldKind : std::uint8_t { Show, Hide, FilterOn, FilterOff };

struct HeldEntry {
  PushHoldKind kind = PushHoldKind::Show;
  std::string first;        // the scene, or the source of a filter
  std::string second;       // the item, or the filter
  std::int64_t item = 0;    // items only
  bool before = false;      // shown or enabled before the press
  std::uint64_t epoch = 0;  // the Studio the hold was made on
};

struct HeldTable {
  std::mutex lock;
  std::map<std::string, HeldEntry> held;  // key text → what it holds
  std::vector<HeldEntry> pending;         // put-backs to try again
  std::uint64_t resets = 0;
};

struct HeldItems {
  std::vector<HeldEntry> held;
  std::vector<HeldEntry> pending;
};

[[nodiscard]] bool is_item_hold(PushHoldKind kind);

// Every entry and every waiting put-back out, the reset counter raised.
[[nodiscard]] HeldItems take_held_items(HeldTable& table);

[[nodiscard]] std::optional<HeldEntry> take_held_entry(HeldTable& table, std::string_view key);
// Records only while the counter still reads `resets` and the key isn't held.
[[nodiscard]] bool insert_held_entry(HeldTable& table, std::uint64_t resets, std::string key, HeldEntry entry);
void remove_held_entry(HeldTable& table, std::string_view key);

}  // namespace corvalith::engine
