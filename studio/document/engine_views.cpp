/*
 * Derives changed versions of the scene document and leaves the original as it is. In studio mode
 * the stored item lists of the on-air scenes are added to "sources" as scenes of their own, and
 * the current program scene is pointed at the one on air. The document is copied only after all
 * the checks pass; until then the view is of the document itself. A separate function removes the
 * members that say which scenes are current.
 */
#include "studio/document/engine_views.hpp"

#include <vector>

#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

bool is_on_air_name(std::string_view name) { return name == kOnAir1 || name == kOnAir2; }

DocumentView add_on_air_copies(const Value& document) {
  const Value* own = member(document, "corvalith");
  if (own == nullptr || !own->is_object() || !text_member(*own, "studio_mode")) return DocumentView::of(document);
  std::vector<const Value*> usable;
  for (const auto key : {"program_copy", "program_prev"}) {
    const Value* copy = member(*own, key);
    if (copy == nullptr || !copy->is_object()) continue;
    const auto name = text_member(*copy, "private");
    const Value* items = member(*copy, "items");
    if (name && is_on_air_name(*name) && items != nullptr && items->is_array()) usable.push_back(copy);
  }
  const auto on_air = text_member(*own, "program_on_air");
  if (!on_air) return DocumentView::of(document);
  bool named = false;
  for (const Value* copy : usable) named = named || text_or_empty(*copy, "private") == *on_air;
  // The name on air must belong to a usable copy; otherwise the program scene would point at a
  // scene that isn't added below.
  if (!named) return DocumentView::of(document);

  // The pointers in "usable" lead into the original document, so adding to this copy's sources
  // can't break them.
  Value view = document;
  Value& sources = view["sources"];
  if (sources.is_array()) {
    for (const Value* copy : usable) {
      Value scene = Value::object();
      scene["id"] = "scene";
      scene["versioned_id"] = "scene";
      scene["name"] = std::string(text_or_empty(*copy, "private"));
      scene["settings"] = Value::object();
      scene["settings"]["items"] = *member(*copy, "items");
      sources.push_back(std::move(scene));
    }
  }
  view["current_program_scene"] = std::string(*on_air);
  return DocumentView::owning(std::move(view));
}

Value without_current_scenes(const Value& document) {
  Value copy = document;
  if (!copy.is_object()) return copy;
  copy.erase("current_scene");
  copy.erase("current_program_scene");
  if (Value* own = member(copy, "corvalith"); own != nullptr && own->is_object()) own->erase("studio_mode");
  return copy;
}

}  // namespace corvalith::studio
