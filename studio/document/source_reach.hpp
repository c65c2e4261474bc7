// What the scenes of the document reach: every source a scene shows, directly or
// through nested scenes, groups, clones ("/settings/clone") and visualizers
// ("/settings/source"), and the Studio Mode program copies. Each walk visits a name
// once, so scenes that show each other end.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::studio {

using NameSet = std::set<std::string, std::less<>>;

// Scenes always stay; any other source stays only when its name is kept.
[[nodiscard]] bool keeps_source(const NameSet& kept, const json::Value& source);
// Removes from "sources" every source that nothing reaches any more.
void prune_unused_sources(json::Value& document);

enum class CanvasSelector : std::uint8_t { Main = 0, Vertical = 1, Both = 2 };
// The scenes and groups one canvas shows, nested ones included.
[[nodiscard]] NameSet canvas_scene_names(const json::Value& document, CanvasSelector canvas);
// Removes the source's items from the scenes and groups that only that canvas shows
// (every scene and group for Both).
void remove_source_items_from_canvas(json::Value& document, std::string_view source, CanvasSelector canvas);

// Whether the scene or group `from` shows `target`, itself or through the scenes
// and groups it holds (each visited once).
[[nodiscard]] bool scene_reaches(const json::Value& document, std::string_view from, std::string_view target);

// The first source of "sources" with the name, or null.
[[nodiscard]] const json::Value* source_in_list(const json::Value& document, std::string_view name);

}  // namespace corvalith::studio
