// The process-wide table of the VST plug-in instances that scene collections use.
// The filter reader registers each VST filter and keeps only its slot number; the
// bridge starts a plug-in from its slot and writes the plug-in's state back into
// it. Slots are never removed, so a number stays valid for the whole process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::vsthost {

struct VstSlot {
  std::string source_name;
  std::string filter_name;
  std::string path;  // the plug-in file
  std::string cid;   // the plug-in class inside it, handed to the helper unchanged
  std::vector<std::uint8_t> state;  // the saved state (first-part length, first part, second part)
  friend bool operator==(const VstSlot&, const VstSlot&) = default;
};

// A slot whose four texts equal an existing one's replaces that one's state.
[[nodiscard]] std::uint32_t register_vst_slot(VstSlot slot);
[[nodiscard]] std::optional<VstSlot> vst_slot_info(std::uint32_t slot);
void store_vst_state(std::uint32_t slot, std::vector<std::uint8_t> state);
[[nodiscard]] std::vector<std::pair<std::uint32_t, VstSlot>> list_vst_slots();

}  // namespace corvalith::vsthost
