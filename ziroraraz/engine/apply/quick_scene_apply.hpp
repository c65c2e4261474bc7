// The quick path for a scene document after an edit: when only scenes, items and
// cheap sources (colours, pictures, texts) changed, the engine takes the new scenes
// in place without matching, opening or removing any source; anything else asks for
// the full apply, before the engine has changed at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value_fwd.hpp"

namespace corvalith::ziroraraz {

struct EngineShared;

struct NeedsFullApply {
  friend bool operator==(NeedsFullApply, NeedsFullApply) = default;
};
// The left-out list, or the answer that the full apply must run.
using SceneApplyResult = std::variant<NeedsFullApply, std::vector<std::string>>;

// How long after a full apply the quick path still takes a graph with a failed source.
inline constexpr std::uint64_t kQuickApplyGraceNs = 5'000'000'000;

[[nodiscard]] SceneApplyResult apply_scene_quickly(const std::shared_ptr<EngineShared>& shared,
                                                   const json::Value& document);

}  // namespace corvalith::ziroraraz
