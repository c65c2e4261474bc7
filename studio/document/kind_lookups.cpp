#include "studio/document/kind_lookups.hpp"

#include <algorithm>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/filter_lists.hpp"

namespace corvalith::studio {

bool has_entry_named(const Value& entries, std::string_view name) {
  if (!entries.is_array()) return false;
  return std::any_of(entries.begin(), entries.end(), [&](const Value& e) { return name_of(e) == name; });
}

bool has_audio_filter_named(const Value& filters, std::string_view name) {
  if (!filters.is_array()) return false;
  return std::any_of(filters.begin(), filters.end(),
                     [&](const Value& f) { return name_of(f) == name && is_audio_filter_kind(kind_of(f)); });
}

bool any_scene_has_item_named(const std::vector<std::string>& scenes, Stage& stage, std::string_view name) {
  for (const auto& scene : scenes) {
    const auto items = find_scene(stage, scene);
    if (items && has_entry_named(*items, name)) return true;
  }
  return false;
}

const Value* GroupSources::next() {
  if (!sources_.is_array()) return nullptr;
  while (at_ < sources_.size()) {
    const Value& s = sources_[at_++];
    if (kind_of(s) == "group") return &s;
  }
  return nullptr;
}

}  // namespace corvalith::studio
