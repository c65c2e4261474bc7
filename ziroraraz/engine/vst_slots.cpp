/*
 * Keeps the slots in one vector behind one mutex and hands out positions in it as handles. Entries
 * are appended or get a new state, never erased or reordered, so an index stays valid for the life
 * of the process. Readers get copies made under the lock, so a later state change doesn't show in
 * a slot they already hold.
 */
#include "ziroraraz/engine/vst_slots.hpp"

#include <mutex>

namespace corvalith::ziroraraz {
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
  // Held over both the search and the append, so two threads registering the same four texts can't
  // each add a slot.
  std::lock_guard guard(table().lock);
  auto& slots = table().slots;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto& s = slots[i];
    if (s.source_name == slot.source_name && s.filter_name == slot.filter_name && s.path == slot.path &&
        s.class_id == slot.class_id) {
      s.state = std::move(slot.state);
      return static_cast<std::uint32_t>(i);
    }
  }
  slots.push_back(std::move(slot));
  return static_cast<std::uint32_t>(slots.size() - 1);
}

std::optional<VstSlot> vst_slot(std::uint32_t index) {
  std::lock_guard guard(table().lock);
  if (index >= table().slots.size()) return std::nullopt;
  return table().slots[index];
}

std::vector<std::pair<std::uint32_t, VstSlot>> list_vst_slots() {
  std::lock_guard guard(table().lock);
  std::vector<std::pair<std::uint32_t, VstSlot>> out;
  for (std::size_t i = 0; i < table().slots.size(); ++i) out.emplace_back(static_cast<std::uint32_t>(i), table().slots[i]);
  return out;
}

void set_vst_slot_state(std::uint32_t index, std::vector<std::uint8_t> state) {
  // An index past the end is ignored without a word to the caller.
  std::lock_guard guard(table().lock);
  if (index < table().slots.size()) table().slots[index].state = std::move(state);
}

}  // namespace corvalith::ziroraraz
