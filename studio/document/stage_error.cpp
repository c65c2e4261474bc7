/*
 * Turns each refusal of a lookup or an edit into a finished English sentence wrapped in a
 * StageError. Sentences that name a scene, source, filter or transition are put together with
 * fmt::format; the others are fixed text. Nothing is checked here and no state is kept: the caller
 * has already found that the request fails and picks the function that says why. A changed word
 * can therefore alter how a failure is recognised, not only how it reads.
 */
#include "studio/document/stage_error.hpp"

#include <fmt/format.h>

namespace corvalith::studio::failure {

namespace {
// The text isn't read as a format string, so fixed sentences may hold brackets or braces as they
// stand.
StageError say(std::string text) { return StageError{std::move(text)}; }
}  // namespace

// Names are passed as arguments, so a name that contains {} is printed as it is and isn't taken
// for a placeholder.
StageError no_source(std::string_view name) { return say(fmt::format("There's no source called \"{}\".", name)); }
StageError not_a_scene(std::string_view name) { return say(fmt::format("\"{}\" isn't a scene.", name)); }
StageError no_scene(std::string_view name) { return say(fmt::format("There's no scene called \"{}\".", name)); }
StageError no_item(std::string_view scene, std::int64_t id) {
  return say(fmt::format("\"{}\" has no item {}.", scene, id));
}
StageError no_filter(std::string_view source, std::string_view filter) {
  return say(fmt::format("\"{}\" has no filter called \"{}\".", source, filter));
}
StageError not_a_group(std::string_view name) { return say(fmt::format("\"{}\" isn't a group.", name)); }
// The limit is only text here; the check is the caller's, so the two have to change together.
StageError bad_name() { return say("name: 1 to 100 letters on one line."); }
StageError name_taken(std::string_view name) {
  return say(fmt::format("\"{}\" is taken: pick another name.", name));
}
StageError busy() { return say("Corvalith's Studio was still busy with another change: try again."); }

StageError settings_not_object() { return say("settings: an object."); }
// A raw string, because the allowed words are listed in their own quotes.
StageError bounds_word() {
  return say(R"(bounds: one of ["none", "stretch", "fit", "fill", "width", "height", "max"].)");
}
// The range is spelled out both here and in too_many_quick_transitions, so a new limit has to be
// written in both.
StageError transition_too_long() { return say("ms: a transition lasts 0 to 20000 ms."); }
StageError bad_tracks() { return say("tracks: numbers 1 to 6."); }
StageError bad_channel() { return say("channel: 1 to 6."); }

StageError no_transition(std::string_view name) {
  return say(fmt::format("There's no transition called \"{}\".", name));
}
StageError transition_taken(std::string_view name) {
  return say(fmt::format("There's already a transition called \"{}\".", name));
}
StageError unknown_transition_kind(std::string_view kind) {
  return say(fmt::format("Unknown transition kind \"{}\".", kind));
}
StageError transition_settings_not_object() { return say("settings: an object of OBS transition settings."); }
StageError last_transition() { return say("At least one transition must remain."); }
StageError too_many_transition_copies() { return say("Too many transitions with similar names."); }
StageError rule_needs_a_scene() {
  return say("Pick a From scene, a To scene, or both; the default transition already covers Any to Any.");
}
StageError rule_between_one_scene() { return say("From and To are the same scene: pick two different scenes."); }
StageError too_many_quick_transitions() { return say("At most 16 quick transitions, each 0 to 20000 ms."); }

StageError studio_mode_off() { return say("Studio Mode is off."); }
StageError last_scene() { return say("A collection keeps at least one scene."); }
StageError scene_shows_itself() { return say("A scene can't show itself."); }
// `source` fills two places: scene "A" and source "B" read as "A" can't show "B": it is shown
// inside "B" already. The "it" is the scene, so swapped arguments reverse the meaning.
StageError scene_shows_its_holder(std::string_view scene, std::string_view source) {
  return say(fmt::format("\"{}\" can't show \"{}\": it is shown inside \"{}\" already.", scene, source, source));
}
StageError nothing_to_group() { return say("Pick the sources to group first."); }
StageError group_and_child_together() { return say("a group and a source inside it can't be moved together."); }
StageError squashed_group() { return say("That group is squashed flat: reset its size first."); }
StageError group_in_group() { return say("A group can't go in a group."); }
StageError not_in_group() { return say("It isn't in a group."); }
// The arguments follow the sentence: source, item id, scene. no_item takes the scene first.
StageError no_source_for_item(std::string_view expected, std::int64_t id, std::string_view scene) {
  return say(fmt::format("There's no source called \"{}\" for item {} in \"{}\".", expected, id, scene));
}
StageError too_deep_to_copy() { return say("Groups inside groups go too deep to copy."); }
StageError scene_copied(std::string_view name) {
  return say(fmt::format("\"{}\" is a scene: duplicate the scene instead of copying it.", name));
}
StageError no_free_name(std::string_view name) {
  return say(fmt::format("Couldn't find a free name for \"{}\": rename it first.", name));
}

StageError no_picture_without_sound() { return say("A sound plays on at least one picture."); }
StageError not_everywhere(std::string_view name) { return say(fmt::format("\"{}\" doesn't play everywhere.", name)); }

// Both arguments have one type, so a swapped call compiles and reports the filter as the source.
StageError filter_taken(std::string_view source, std::string_view filter) {
  return say(fmt::format("\"{}\" already has a filter called \"{}\".", source, filter));
}

StageError engine_cant_show(std::string_view name) {
  return say(fmt::format("Corvalith's own engine can't show \"{}\" yet.", name));
}
StageError engine_doesnt_run(std::string_view kind) {
  return say(fmt::format("Corvalith's own engine doesn't run \"{}\" yet.", kind));
}
// Differs from not_playing only by "yet", the one word that tells the two apart.
StageError not_playing_yet(std::string_view name) { return say(fmt::format("\"{}\" isn't playing yet.", name)); }
StageError not_playing(std::string_view name) { return say(fmt::format("\"{}\" isn't playing.", name)); }

}  // namespace corvalith::studio::failure
