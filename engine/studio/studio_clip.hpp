// The Studio clipboard: one copied item (with its sources) or one set of copied
// filters, kept by the engine in memory only, so a copy survives a collection
// switch or a Studio restart and can be pasted anywhere; replaced by every copy,
// read and never emptied by a paste.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

enum class ClipKind : std::uint8_t { Source, Filters };

struct StudioClip {
  ClipKind kind = ClipKind::Source;
  std::uint64_t count = 0;  // copied sources, or copied filters
  json::Value payload;      // the copy exactly as the Studio answered it
  std::string name;         // the first copied source, or the source the filters came from
  std::string from;         // the scene the item was copied from, or that same source
};

// The Studio's copy of an item copied from `scene`, checked before it is kept.
[[nodiscard]] EngineResult<StudioClip> source_clip_from_copy(json::Value copy, std::string scene);
[[nodiscard]] EngineResult<StudioClip> filters_clip_from_copy(json::Value copy);
// {"kind", "name", "from", "count"}: what the page shows of it, never the payload.
[[nodiscard]] json::Value studio_clip_json(const StudioClip& clip);

[[nodiscard]] std::optional<StudioClip> studio_clipboard_view(const Engine& engine);
void set_studio_clipboard(const Engine& engine, StudioClip clip);
void clear_studio_clipboard(const Engine& engine);

}  // namespace corvalith::engine
