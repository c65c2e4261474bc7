#include "studio/document/source_list.hpp"

#include <string>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

std::vector<SourceListEntry> source_list(Stage& stage) {
  std::vector<SourceListEntry> out;
  auto doc = stage.document.read();
  if (!doc) return out;
  const Value* sources = member(**doc, "sources");
  if (sources == nullptr || !sources->is_array()) return out;
  for (const auto& source : *sources) {
    if (!source.is_object() || is_scene_or_group(source)) continue;
    SourceListEntry entry{std::string(name_of(source)), std::string(kind_of(source)), {}, std::nullopt};
    for (const Value* scene : scenes_holding_item_named(*sources, entry.name)) {
      if (is_scene(*scene)) entry.scenes.emplace_back(name_of(*scene));
    }
    entry.capture = screen_capture_type(entry.kind, member(source, "settings"));
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace corvalith::studio
