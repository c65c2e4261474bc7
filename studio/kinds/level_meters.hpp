// The level meters of the engine's sound sources for a list of names, read on the
// caller's thread through a weak handle of the running engine that the Studio sets
// when its engine comes up and clears when it goes, and the test that tells a
// microphone from a capture card's sound.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "studio/scenes/studio_host_results.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

// Levels in dB, -100 at the least (a stale meter reads -100 everywhere).
using MeterMap = std::map<std::string, MeterLevels>;

// The engine the host's meter reads go to (none: clears it); never keeps it alive.
void set_meter_engine(const std::shared_ptr<ziroraraz::MediaEngine>& engine);
// None while no engine runs. `tap` reads the meters' second tap, `alt` their
// alternative readings (the vertical canvas's mix).
[[nodiscard]] std::optional<MeterMap> read_meter_levels(const std::vector<std::string>& names, bool tap, bool alt);
[[nodiscard]] MeterMap collect_meter_levels(ziroraraz::MediaEngine& engine, const std::vector<std::string>& names,
                                            bool tap, bool alt);
// The levels as one canvas's mix hears them.
[[nodiscard]] MeterMap level_reading(ziroraraz::MediaEngine& engine, const std::vector<std::string>& names,
                                     bool vertical);

// A form factor as an endpoint reports it: 1 speakers, 2 line level, 3 headphones,
// 4 microphone, 5 headset, 6 handset.
[[nodiscard]] bool looks_like_microphone(std::string_view kind, std::string_view name, std::string_view device_id,
                                         bool has_form_factor, std::uint32_t form_factor);

}  // namespace corvalith::studio
