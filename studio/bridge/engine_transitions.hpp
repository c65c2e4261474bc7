// A scene put on air in the Studio's own engine with one of the collection's
// transitions: the OBS kind and its settings turned into the engine's transition
// (a stinger plays through the engine's own stinger), and the scene on air
// remembered for the next sync.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/bridge/engine_sync.hpp"
#include "studio/document/stage_error.hpp"
#include "ziroraraz/gpu/transition.hpp"

namespace corvalith::studio {

// Kinds it doesn't know fade; a stinger or luma picture that can't be read fades too.
[[nodiscard]] StageResult<void> transition_to_scene(EngineSyncState& state, ziroraraz::MediaEngine& engine,
                                                    std::string_view scene, std::string_view kind,
                                                    std::uint64_t duration_ms, const json::Value& settings);

// The engine's transition for a kind and its settings (never the stinger).
[[nodiscard]] ziroraraz::TransitionKind transition_descriptor(std::string_view kind, const json::Value& settings);
// A stinger's switch point in milliseconds: frames at a fixed 60 a second when the
// point type is 1.
[[nodiscard]] std::uint64_t stinger_point_ms(const json::Value& settings);

}  // namespace corvalith::studio
