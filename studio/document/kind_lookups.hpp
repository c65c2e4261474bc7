// Small questions over arrays of the document: does an entry carry this name, is
// there a sound filter of this name, does one of these scenes show a source, which
// sources are groups.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// The sound filter kinds, which live on the source.
[[nodiscard]] bool is_audio_filter_kind(std::string_view kind);
[[nodiscard]] bool has_entry_named(const json::Value& entries, std::string_view name);
[[nodiscard]] bool has_audio_filter_named(const json::Value& filters, std::string_view name);
// Scenes that can't be read (missing, not scenes) are passed over.
[[nodiscard]] bool any_scene_has_item_named(const std::vector<std::string>& scenes, Stage& stage,
                                            std::string_view name);

// A walk over "sources" that yields each source whose kind is exactly "group", in
// order, one a call; none at the end.
class GroupSources {
 public:
  explicit GroupSources(const json::Value& sources) : sources_(sources) {}
  [[nodiscard]] const json::Value* next_group_source();

 private:
  const json::Value& sources_;
  std::size_t at_ = 0;
};

}  // namespace corvalith::studio
