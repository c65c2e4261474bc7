// The process-wide table of VST plug-in instances the scene collections use: the
// filter reader registers each one and keeps only its index; the plug-in bridge
// starts a plug-in from its slot and writes its state back; the Studio reads them
// all back to save the latest states. Slots are never removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

struct VstSlot {
  std::string source_name;
  std::string filter_name;
  std::string path;
  std::string class_id;
  std::vector<std::uint8_t> state;
  friend bool operator==(const VstSlot&, const VstSlot&) = default;
};

// The index of the slot with the same four texts (its state replaced), or of the
// newly appended one.
std::uint32_t register_vst_slot(VstSlot slot);
[[nodiscard]] std::optional<VstSlot> vst_slot(std::uint32_t index);
[[nodiscard]] std::vector<std::pair<std::uint32_t, VstSlot>> list_vst_slots();
void set_vst_slot_state(std::uint32_t index, std::vector<std::uint8_t> state);

}  // namespace corvalith::ziroraraz
