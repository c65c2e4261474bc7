// The kinds of a Streamlabs collection that come from elsewhere: its screen-capture
// source, which becomes one of OBS's capture kinds, and the kinds of other systems,
// which become their Windows kind and mostly arrive empty, with the note the preview
// shows for them.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::studio {

struct TranslatedKind {
  std::string kind;
  bool keeps_settings = true;  // false: the source arrives empty
  bool operator==(const TranslatedKind&) const = default;
};

// From "capture_source_list" ("window:…", "game:…", anything else a display); the
// capture-choice members are taken out of the settings, the others stay.
[[nodiscard]] std::string capture_kind_from_source_list(json::Value& settings);
[[nodiscard]] TranslatedKind windows_kind_for(std::string_view kind);
// For a kind that windows_kind_for empties; "" for any other.
[[nodiscard]] std::string_view arrival_note_for(std::string_view foreign_kind);

}  // namespace corvalith::studio
