/*
 * Walks a parsed OBS-format document once and turns it into a preview: a name, counts, the first
 * scene names and notes on what would stay behind. The walk takes the entries of "sources" first
 * and then the device slots at the document's top level, handling an item's filters right after
 * the item, so the notes come out in that order. The reason texts depend on nothing but the kind
 * string. Totals are counted apart from the shortened lists, so a cut list still shows its real
 * size.
 */
#include "studio/importers/collection_preview.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

namespace {

// These tables only choose the wording of a note. Whether a kind gets a note at all is decided
// earlier against the offered kinds, so a kind listed here that the Studio offers never reaches
// them.
constexpr std::array<std::string_view, 10> kWindowsKinds = {
    "dshow_input",     "game_capture",   "text_gdiplus",         "monitor_capture",       "text_gdiplus_v2",
    "text_gdiplus_v3", "window_capture", "wasapi_input_capture", "wasapi_output_capture", "wasapi_process_output_capture"};
constexpr std::array<std::string_view, 6> kMacKinds = {"screen_capture",      "av_capture_input",
                                                       "sck_audio_capture",   "av_capture_input_v2",
                                                       "coreaudio_input_capture", "coreaudio_output_capture"};
constexpr std::array<std::string_view, 8> kLinuxKinds = {
    "xshm_input",          "v4l2_input",          "xcomposite_input",    "alsa_input_capture",
    "pulse_input_capture", "jack_output_capture", "pulse_output_capture", "pipewire-screen-capture-source"};

template <std::size_t N>
bool holds(const std::array<std::string_view, N>& kinds, std::string_view kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Expects a kind already found not to be offered. Exact kinds are tried before the prefix test,
// and the plugin text at the end takes whatever is left.
std::string source_reason(std::string_view kind) {
  if (kind.empty()) return "This source is missing its source type in the file.";
  if (holds(kWindowsKinds, kind))
    return fmt::format("Uses Windows source \"{}\", which isn't available on this computer.", kind);
  if (holds(kMacKinds, kind)) return fmt::format("Uses macOS source \"{}\", which isn't available on this computer.", kind);
  if (holds(kLinuxKinds, kind)) return fmt::format("Uses Linux source \"{}\", which isn't available on this computer.", kind);
  if (kind == "ndi_source" || kind == "obs_ndi_source")
    return "Uses NDI. Install or enable NDI on this computer before using this source.";
  if (kind == "spout_capture") return "Spout capture only works on Windows and cannot run here.";
  if (kind == "browser_source") return "Embedded browser source isn't available in this build.";
  // The prefix is 11 characters long with its underscore, so "streamlabs_" alone still matches,
  // while "streamlabs" falls through to the plugin text.
  if (kind.size() >= 11 && kind.starts_with("streamlabs_"))
    return fmt::format("Streamlabs native feature \"{}\" doesn't have a built-in Corvalith source.", kind);
  return fmt::format("Uses plugin source \"{}\", which isn't installed in Corvalith.", kind);
}

// The prefix test minds upper and lower case: "vst_eq" gets the VST text, "VST_eq" the general
// plugin text.
std::string filter_reason(std::string_view kind) {
  if (kind.empty()) return "This filter is missing its filter type in the file.";
  if (kind.starts_with("vst"))
    return fmt::format("VST plugin filter \"{}\" isn't migrated automatically; re-add it in Studio if installed.", kind);
  return fmt::format("Uses plugin filter \"{}\", which isn't available in Corvalith.", kind);
}

// An element that isn't an object gets an empty kind, so it ends up as a note about a missing type
// instead of stopping the preview.
std::string_view text_id(const json::Value& v) { return v.is_object() ? text_or_empty(v, "id") : std::string_view{}; }

}  // namespace

void push_import_note(std::vector<ImportNote>& notes, std::uint64_t& total, ImportNote note) {
  ++total;
  if (notes.size() < kKeptNotes) notes.push_back(std::move(note));
}

ImportResult<CollectionImportPreview> analyze_collection(std::string_view id, const json::Value& document,
                                                   const ImportableKinds& offered) {
  const json::Value* sources = document.is_object() ? member(document, "sources") : nullptr;
  // A document without "sources" passes and previews as an empty collection; one whose "sources"
  // has another shape is refused. The object test stands first, so the later tests run on objects
  // alone.
  if (!document.is_object() || (document.contains("sources") && (sources == nullptr || !sources->is_array())))
    return std::unexpected(fmt::format("\"{}\" isn't an OBS scene collection.", id));

  CollectionImportPreview out;
  out.source = "obs";
  out.id = std::string(id);
  // A name of nothing but blanks counts as no name: "  Live  " becomes "Live", and "   " becomes
  // the id.
  const std::string_view trimmed = base::trim(text_or_empty(document, "name"));
  out.name = trimmed.empty() ? std::string(id) : std::string(trimmed);

  // Holds pointers into the document, which must stay unchanged during the walk. A device slot
  // that isn't an object is dropped here, while such an element of "sources" stays in and counts
  // as a source.
  std::vector<const json::Value*> items;
  if (sources != nullptr)
    for (const auto& s : *sources) items.push_back(&s);
  for (const auto slot : kChannelSlots)
    if (const json::Value* device = member(document, slot); device != nullptr && device->is_object())
      items.push_back(device);

  // The set keeps one copy of a kind and gives them back in byte order. An empty kind can be among
  // them.
  std::set<std::string, std::less<>> missing;
  for (const json::Value* item : items) {
    const std::string_view kind = text_id(*item);
    const std::optional<std::string_view> named = item->is_object() ? text_member(*item, "name") : std::nullopt;
    const std::string name(named.value_or("Source"));
    if (kind == "scene") {
      ++out.scenes;
      if (out.scene_names.size() < kKeptSceneNames) out.scene_names.push_back(name);
    } else {
      ++out.sources;
      // A group counts as a source but never gets a note for its own kind.
      if (kind != "group" && !offered.sources.contains(kind)) {
        missing.emplace(kind);
        push_import_note(out.skipped, out.skipped_total, {"source", name, std::string(kind), source_reason(kind)});
      }
    }
    // The item is already counted by now; what isn't an object just has no filters to read. Scenes
    // and groups do come past here, so their filters are checked too.
    if (!item->is_object()) continue;
    const json::Value* filters = member(*item, "filters");
    if (filters == nullptr || !filters->is_array()) continue;
    for (const auto& f : *filters) {
      const std::string_view filter_kind = text_id(f);
      // Filter kinds lead to notes only; the missing list is for source kinds.
      if (offered.filters.contains(filter_kind)) continue;
      const std::string filter_name(f.is_object() ? text_member(f, "name").value_or("Filter") : "Filter");
      push_import_note(out.skipped, out.skipped_total,
                       {"filter", name + " / " + filter_name, std::string(filter_kind), filter_reason(filter_kind)});
    }
  }
  // Can't drop below zero, since a name is added only after its scene is counted. 13 scenes with
  // 12 names kept give 1.
  out.truncated_scenes = out.scenes - out.scene_names.size();
  out.missing.assign(missing.begin(), missing.end());
  return out;
}

}  // namespace corvalith::studio
