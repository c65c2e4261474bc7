// The kind-level view of the collection's transitions: the scene transition set by
// kind and duration, and the settings of a kind read and changed (kept in the older
// per-kind store and in the entry of that kind the list uses).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// A duration past 20000 ms is cut down, not refused; a cut lasts 0.
[[nodiscard]] StageResult<void> set_global_transition(Stage& stage, std::string_view kind, std::uint32_t ms);
// Never fails: an object, empty for a kind nothing uses.
[[nodiscard]] json::Value transition_kind_settings(Stage& stage, std::string_view kind);
void update_transition_kind_settings(Stage& stage, std::string_view kind, const json::Value& settings);

// The old object's members (none when it isn't one), each overwritten or joined by
// the given object's.
[[nodiscard]] json::Value merge_settings(const json::Value& old, const json::Value& given);

}  // namespace corvalith::studio
