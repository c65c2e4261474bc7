// The engine's numeric identities. Source ids count from 1 (0 means none) and key
// every per-source table of the engine, the compositor and the mixer, kept in
// numeric order. Outputs and frame taps share one counter from 1, never reused
// within one engine.
#pragma once

#include <cstdint>

namespace corvalith::ziroraraz {

using SourceId = std::uint64_t;
using OutputId = std::uint64_t;  // outputs and frame taps alike
using ViewKey = std::uint64_t;
using ItemId = std::int64_t;  // a scene item's "id" in the scene document

inline constexpr SourceId kNoSource = 0;
// The stinger's video plays under this id while a stinger runs.
inline constexpr SourceId kStingerSourceId = 18'446'744'073'709'551'614ULL;

}  // namespace corvalith::ziroraraz
