// Two collection-wide settings objects the Studio keeps under "corvalith", each
// written whole by one edit that checks its request first: automatic ducking with
// the loudness target ("/corvalith/audio"), and the privacy of the picture
// ("/corvalith/privacy"). Beside them, two small helpers of the collection edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// {"ducking": object or null, "loudness_lufs": value or null}.
[[nodiscard]] json::Value audio_settings(Stage& stage);
[[nodiscard]] StageResult<void> set_audio_settings(Stage& stage, const json::Value& request);
// "voices" or "music" of the request's "ducking"; more than 16 or a non-text fail.
[[nodiscard]] StageResult<std::vector<std::string>> ducking_sources(const json::Value& request, std::string_view list);
[[nodiscard]] StageResult<void> set_privacy(Stage& stage, const json::Value& request);
// Invisible format characters removed, white space trimmed at both ends.
[[nodiscard]] std::string clean_app_name(std::string_view name);

// One transition of the collection as the Studio lists it.
struct TransitionRecord {
  std::string name;
  std::string kind;
  json::Value settings;
  std::uint32_t duration_ms = 0;
  bool operator==(const TransitionRecord&) const = default;
};
// The first record of that exact name; a cut always lasts 0.
[[nodiscard]] std::optional<TransitionRecord> find_transition(const std::vector<TransitionRecord>& list,
                                                              std::string_view name);
// The base's members (when an object) with the patch's (when an object) over them, whole.
[[nodiscard]] json::Value merge_json_objects(const json::Value& patch, const json::Value& base);

}  // namespace corvalith::studio
