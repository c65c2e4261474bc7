// The cheap checks a Studio command passes before it goes to the window's
// thread: a bad field is the caller's input error (400 "invalid", no hint), its
// message naming the field and what is allowed. What needs the Studio's state
// (does the scene exist, is the name taken) is left to the Studio.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "engine/error.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::engine {

// None when every checked field is good, else the first failing check's error.
[[nodiscard]] EngineResult<void> studio_field_help(const studio::StudioCommand& command);

// The parts other checks reuse.
[[nodiscard]] EngineResult<void> check_optional_name(const std::optional<std::string>& name);
[[nodiscard]] EngineResult<void> check_item_box(float x, float y, float w, float h);
// The limits of a whole item placement; the message names the Studio's fields.
[[nodiscard]] EngineResult<void> check_item_transform(const studio::ItemBox& transform);
[[nodiscard]] EngineResult<void> check_transition_choice(std::string_view kind, std::uint64_t ms);
[[nodiscard]] EngineResult<void> check_each_name(const std::vector<std::string>& names);
[[nodiscard]] EngineResult<void> check_kind_id(std::string_view kind);
[[nodiscard]] EngineResult<void> check_obs_settings(const json::Value& settings);

inline constexpr std::string_view kKindIdRule = "kind: an OBS source or filter id, like color_source.";

}  // namespace corvalith::engine
