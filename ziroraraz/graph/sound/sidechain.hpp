// Readers of the scene document that concern sound: the ducking loops the mixer
// would cut, whether a source gives sound, and push-to-talk / push-to-mute.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "ziroraraz/graph/engine_graph.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] std::vector<SidechainLoop> find_sidechain_cycles(const json::Value& document);
// A source that cannot be read counts as giving sound.
[[nodiscard]] bool source_has_audio(const json::Value& source, std::uint32_t canvas_width,
                                    std::uint32_t canvas_height);
// On, with the hold in ms (0 to 5000), or nothing when the switch is off.
[[nodiscard]] std::optional<std::uint32_t> push_hold_of(const json::Value& source, std::string_view which);

// The six global sound slots of a scene document, in their order.
inline constexpr std::string_view kGlobalAudioSlots[] = {"DesktopAudioDevice1", "DesktopAudioDevice2",
                                                         "AuxAudioDevice1",     "AuxAudioDevice2",
                                                         "AuxAudioDevice3",     "AuxAudioDevice4"};

}  // namespace corvalith::ziroraraz
