/*
 * Turns the "sources" array into one record per source that isn't a scene or group; source_list
 * does this for the Stage's document, audio_view_sources for an array the caller holds.
 */
#include "studio/document/source_list.hpp"

#include <string>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

std::vector<SourceListEntry> audio_view_sources(const Value& sources) {
  std::vector<SourceListEntry> out;
  if (!sources.is_array()) return out;
  for (const auto& source : sources) {
    if (is_scene_or_group(source)) continue;
    // An element that isn't an object still gets its record: empty name and kind.
    SourceListEntry entry{std::string(name_of(source)), std::string(kind_of(source)), {}, std::nullopt};
    // This searches the whole list again for each source, so the work grows with the square of its
    // length.
    for (const Value* holder : scenes_holding_item_named(sources, entry.name))
      entry.scenes.emplace_back(name_of(*holder));
    entry.capture = screen_capture_type(entry.kind, member(source, "settings"));
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<SourceListEntry> source_list(Stage& stage) {
  auto doc = stage.document.read();
  // A document that can't be read gives an empty list, the same as one without sources, so callers
  // can't tell the two apart.
  if (!doc) return {};
  const Value* sources = member(**doc, "sources");
  return sources == nullptr ? std::vector<SourceListEntry>{} : audio_view_sources(*sources);
}

}  // namespace corvalith::studio
