// What a lookup or an edit of the scene document answers when it can't do what it
// was asked: one sentence for the user, which travels unchanged to the engine's
// side of the Studio host (it tells failures apart by their wording). Every
// sentence is written by one function here, so the wording lives in one place.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace corvalith::studio {

struct StageError {
  std::string text;
  friend bool operator==(const StageError&, const StageError&) = default;
};

template <class T>
using StageResult = std::expected<T, StageError>;

[[nodiscard]] inline const std::string& to_text(const StageError& e) { return e.text; }

namespace failure {

// Lookups.
[[nodiscard]] StageError no_source(std::string_view name);
[[nodiscard]] StageError not_a_scene(std::string_view name);
[[nodiscard]] StageError no_scene(std::string_view name);
[[nodiscard]] StageError no_item(std::string_view scene, std::int64_t id);
[[nodiscard]] StageError no_filter(std::string_view source, std::string_view filter);
[[nodiscard]] StageError not_a_group(std::string_view name);
// A source name given to a new source, or taken by a renamed one.
[[nodiscard]] StageError bad_name();
[[nodiscard]] StageError name_taken(std::string_view name);
// Two borrows of one cell at once: a fault of the program, never of the input.
[[nodiscard]] StageError busy();
// Request fields.
[[nodiscard]] StageError settings_not_object();
[[nodiscard]] StageError bounds_word();
[[nodiscard]] StageError transition_too_long();
[[nodiscard]] StageError bad_tracks();
[[nodiscard]] StageError bad_channel();
// Scenes, items and groups.
[[nodiscard]] StageError studio_mode_off();
[[nodiscard]] StageError last_scene();
[[nodiscard]] StageError scene_shows_itself();
[[nodiscard]] StageError scene_shows_its_holder(std::string_view scene, std::string_view source);
[[nodiscard]] StageError nothing_to_group();
[[nodiscard]] StageError group_and_child_together();
[[nodiscard]] StageError squashed_group();
[[nodiscard]] StageError group_in_group();
[[nodiscard]] StageError not_in_group();
[[nodiscard]] StageError no_source_for_item(std::string_view expected, std::int64_t id, std::string_view scene);
[[nodiscard]] StageError too_deep_to_copy();
[[nodiscard]] StageError scene_copied(std::string_view name);
[[nodiscard]] StageError no_free_name(std::string_view name);
// Transitions.
[[nodiscard]] StageError no_transition(std::string_view name);
[[nodiscard]] StageError transition_taken(std::string_view name);
[[nodiscard]] StageError unknown_transition_kind(std::string_view kind);
[[nodiscard]] StageError transition_settings_not_object();
[[nodiscard]] StageError last_transition();
[[nodiscard]] StageError too_many_transition_copies();
[[nodiscard]] StageError rule_needs_a_scene();
[[nodiscard]] StageError rule_between_one_scene();
[[nodiscard]] StageError too_many_quick_transitions();
// Sound.
[[nodiscard]] StageError no_picture_without_sound();
[[nodiscard]] StageError not_everywhere(std::string_view name);
// Filters.
[[nodiscard]] StageError filter_taken(std::string_view source, std::string_view filter);
// The own engine.
[[nodiscard]] StageError engine_cant_show(std::string_view name);
[[nodiscard]] StageError engine_doesnt_run(std::string_view kind);
[[nodiscard]] StageError not_playing_yet(std::string_view name);
[[nodiscard]] StageError not_playing(std::string_view name);

}  // namespace failure

}  // namespace corvalith::studio
