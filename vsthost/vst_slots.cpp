/*
 * Keeps the slots in one vector behind a mutex, a slot's number being its index. Lookups and lists
 * hand out copies, so callers are unaffected when the vector grows or a state is replaced.
 * Registering searches from the front for equal texts before it appends.
 */
#include "vsthost/vst_slots.hpp"

#include <mutex>

namespace corvalith::vsthost {
namespace {

struct SlotTable {
  std::mutex lock;
  std::vector<VstSlot> slots;
};

SlotTable& table() {
  static SlotTable t;
  return t;
}

}  // namespace

std::uint32_t register_vst_slot(VstSlot slot) {
  SlotTable& t = table();
  std::lock_guard guard(t.lock);
  for (std::size_t i = 0; i < t.slots.size(); ++i) {
    VstSlot& s = t.slots[i];
    if (s.source_name == slot.source_name && s.filter_name == slot.filter_name && s.path == slot.path &&
        s.cid == slot.cid) {
      // Only the state is taken over; the number stays the same, so its holders get the new state
      // at their next lookup.
      s.state = std::move(slot.state);
      return static_cast<std::uint32_t>(i);
    }
  }
  t.slots.push_back(std::move(slot));
  return static_cast<std::uint32_t>(t.slots.size() - 1);
}

std::optional<VstSlot> vst_slot_info(std::uint32_t slot) {
  SlotTable& t = table();
  std::lock_guard guard(t.lock);
  if (slot >= t.slots.size()) return std::nullopt;
  return t.slots[slot];
}

void store_vst_state(std::uint32_t slot, std::vector<std::uint8_t> state) {
  SlotTable& t = table();
  std::lock_guard guard(t.lock);
  // An unknown number is ignored without an error.
  if (slot < t.slots.size()) t.slots[slot].state = std::move(state);
}

std::vector<std::pair<std::uint32_t, VstSlot>> list_vst_slots() {
  SlotTable& t = table();
  std::lock_guard guard(t.lock);
  std::vector<std::pair<std::uint32_t, VstSlot>> out;
  for (std::size_t i = 0; i < t.slots.size(); ++i) out.emplace_back(static_cast<std::uint32_t>(i), t.slots[i]);
  return out;
}

}  // namespace corvalith::vsthost
