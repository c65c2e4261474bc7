/*
 * Scans arrays of the document for a name or a kind and walks the sources for groups. A value that
 * isn't an array holds no match and ends the walk at once.
 */
#include "studio/document/kind_lookups.hpp"

#include <algorithm>
#include <array>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

namespace {

// Kinds are compared whole, so a new version of a kind needs its own entry, as with
// "noise_suppress_filter_v2".
constexpr std::array<std::string_view, 12> kAudioFilterKinds = {
    "gain_filter",         "corvalith_vst",        "limiter_filter",        "expander_filter",
    "basic_eq_filter",     "noise_gate_filter",    "compressor_filter",     "corvalith_deepfilter",
    "noise_suppress_filter", "noise_suppress_filter_v2", "invert_polarity_filter", "upward_compressor_filter"};

}  // namespace

bool is_audio_filter_kind(std::string_view kind) {
  return std::find(kAudioFilterKinds.begin(), kAudioFilterKinds.end(), kind) != kAudioFilterKinds.end();
}

// An entry without a text name reads as named "", as everywhere in the document.
bool has_entry_named(const Value& entries, std::string_view name) {
  if (!entries.is_array()) return false;
  return std::any_of(entries.begin(), entries.end(), [&](const Value& e) { return name_of(e) == name; });
}

// One entry must pass both tests; a picture filter of the same name earlier in the list doesn't
// end the search.
bool has_audio_filter_named(const Value& filters, std::string_view name) {
  if (!filters.is_array()) return false;
  return std::any_of(filters.begin(), filters.end(),
                     [&](const Value& f) { return name_of(f) == name && is_audio_filter_kind(kind_of(f)); });
}

// Compares the scenes' direct items and doesn't look inside groups.
bool any_scene_has_item_named(const std::vector<std::string>& scenes, Stage& stage, std::string_view name) {
  for (const auto& scene : scenes) {
    const auto items = find_scene(stage, scene);
    if (items && has_entry_named(*items, name)) return true;
  }
  return false;
}

const Value* GroupSources::next_group_source() {
  if (!sources_.is_array()) return nullptr;
  while (at_ < sources_.size()) {
    // The position moves on before the test, so the next call resumes after the group just
    // returned.
    const Value& s = sources_[at_++];
    if (kind_of(s) == "group") return &s;
  }
  return nullptr;
}

}  // namespace corvalith::studio
