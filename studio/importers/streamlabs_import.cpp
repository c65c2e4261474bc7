/*
 * Finds, lists, previews and loads the scene collections in a Streamlabs folder. Each collection
 * is a JSON file named after its id, and its display name comes from manifest.json in the same
 * folder. Listing passes over files it can't use, while preview and load return a message for the
 * user. Both of these check the id before building a path from it, then read and parse the file,
 * require a root node and hand the document to convert_streamlabs_collection. The preview also
 * inspects the unconverted document, for details that the conversion drops.
 */
#include "studio/importers/streamlabs_import.hpp"

#include <set>
#include <system_error>
#include <utility>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/importers/streamlabs_conversion.hpp"
#include "studio/importers/streamlabs_kinds.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kRefusedId = "That isn't one of Streamlabs' scene collections.";
constexpr std::string_view kGone = "That Streamlabs scene collection isn't there any more.";
constexpr std::string_view kNotStreamlabs = "That file isn't a Streamlabs scene collection.";

// The manifest lies beside the collections and has the same extension, so its stem has to be
// refused as an id.
bool acceptable_id(std::string_view id) { return is_valid_collection_id(id) && id != "manifest"; }

// The id becomes part of a path, so callers check it with acceptable_id first.
std::filesystem::path collection_path(const std::filesystem::path& folder, std::string_view id) {
  return folder / std::filesystem::path(std::string(id) + ".json");
}

// Gives the manifest's "collections" array. A manifest that is missing, too large, damaged or of
// the wrong shape gives none, so callers fall back to the default name and the collection itself
// stays usable.
std::optional<json::Value> read_manifest_document(const std::filesystem::path& folder) {
  const auto bytes = read_file_capped(folder / "manifest.json", kManifestLimit);
  if (!bytes) return std::nullopt;
  auto doc = json::parse_value(*bytes);
  if (!doc || !doc->is_object()) return std::nullopt;
  const json::Value* list = member(*doc, "collections");
  if (list == nullptr || !list->is_array()) return std::nullopt;
  return std::move(*list);
}

// A missing "nodeType" compares unequal to the expected text, so it needs no check of its own.
bool is_root_node(const json::Value& document) {
  return document.is_object() && text_member(document, "nodeType") == std::optional<std::string_view>("RootNode");
}

// Counts every element, including those that aren't objects. The document must be an object, which
// callers ensure with is_root_node.
std::uint64_t items_count(const json::Value& document, std::string_view outer) {
  const json::Value* items = member(document, outer, "items");
  return items != nullptr && items->is_array() ? items->size() : 0;
}

// The name is taken as it stands, without trimming; only an id that is absent or a name that isn't
// text gives the fallback.
std::string name_from_map(const std::map<std::string, json::Value, std::less<>>& manifest, std::string_view id) {
  const auto found = manifest.find(id);
  if (found != manifest.end() && found->second.is_string()) return found->second.get<std::string>();
  return std::string(kStreamlabsFallbackName);
}

// The preview's name: the first manifest element of the id, trimmed, when not blank.
std::string preview_name(const std::filesystem::path& folder, std::string_view id) {
  if (const auto list = read_manifest_document(folder)) {
    for (const auto& e : *list) {
      if (!e.is_object() || text_member(e, "id") != std::optional<std::string_view>(id)) continue;
      const std::string_view trimmed = base::trim(text_or_empty(e, "name"));
      if (!trimmed.empty()) return std::string(trimmed);
      // Only the first element of the id counts: when its name is blank, the fallback is used and
      // later elements aren't tried.
      break;
    }
  }
  return std::string(kStreamlabsFallbackName);
}

}  // namespace

std::optional<std::filesystem::path> streamlabs_scenes_folder() { return appdata_folder("slobs-client/SceneCollections"); }

std::optional<std::filesystem::path> chosen_streamlabs_folder() {
  return choose_collections_folder(kStreamlabsScenesVariable, "slobs-client/SceneCollections");
}

std::map<std::string, json::Value, std::less<>> read_streamlabs_manifest(const std::filesystem::path& folder) {
  std::map<std::string, json::Value, std::less<>> out;
  if (const auto list = read_manifest_document(folder))
    for (const auto& e : *list)
      if (e.is_object())
        if (const auto id = text_member(e, "id")) {
          const json::Value* name = member(e, "name");
          // The value is stored whatever its type, so readers have to check that it is text.
          out[std::string(*id)] = name != nullptr ? *name : json::Value(nullptr);
        }
  return out;
}

// Gives none for an entry that isn't a readable Streamlabs collection, which lets the listing
// carry on with the next one.
std::optional<CollectionSummary> read_streamlabs_list_entry(
    const std::filesystem::directory_entry& entry, const std::map<std::string, json::Value, std::less<>>& manifest) {
  const auto stem = json_file_stem(entry.path().filename());
  // Decided from the file name alone, so the manifest and unrelated files are never opened here.
  if (!stem || !acceptable_id(*stem)) return std::nullopt;
  const auto bytes = read_file_capped(entry.path(), kCollectionFileLimit);
  if (!bytes) return std::nullopt;
  const auto doc = json::parse_value(*bytes);
  if (!doc || !is_root_node(*doc)) return std::nullopt;
  return CollectionSummary{*stem, name_from_map(manifest, *stem), items_count(*doc, "scenes"),
                             items_count(*doc, "sources")};
}

std::vector<CollectionSummary> list_streamlabs_collections(const std::filesystem::path& folder) {
  // Read once for the whole listing and passed to each entry.
  const auto manifest = read_streamlabs_manifest(folder);
  std::vector<CollectionSummary> out;
  // With the error code overloads a missing folder gives an empty list and throws nothing; an
  // error partway ends the loop and keeps the entries found so far.
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (auto e = read_streamlabs_list_entry(*it, manifest)) out.push_back(std::move(*e));
  // Directory iteration has no specified order.
  sort_collection_list(out);
  return out;
}

// Gathers two sets of notes from the original document, the sources that lose their settings and
// the items that point nowhere, then analyses the converted document and merges the notes into
// that result.
ImportResult<CollectionImportPreview> preview_streamlabs_collection_file(const std::filesystem::path& folder,
                                                                   std::string_view id,
                                                                   const ImportableKinds& offered) {
  if (!acceptable_id(id)) return std::unexpected(std::string(kRefusedId));
  auto doc = read_collection_json(collection_path(folder, id), kGone,
                                  "Streamlabs' scene collection couldn't be read because the JSON is damaged.");
  if (!doc) return std::unexpected(std::move(doc.error()));
  // A document that isn't a root node leaves both pointers null, so it shares the refusal below
  // with one that lacks either list. The converter would read a missing list as empty.
  const json::Value* sources = is_root_node(*doc) ? member(*doc, "sources", "items") : nullptr;
  const json::Value* scenes = is_root_node(*doc) ? member(*doc, "scenes", "items") : nullptr;
  if (sources == nullptr || !sources->is_array() || scenes == nullptr || !scenes->is_array())
    return std::unexpected(std::string(kNotStreamlabs));

  std::vector<ImportNote> foreign;
  std::uint64_t foreign_total = 0;
  std::set<std::string, std::less<>> known;
  for (const auto& s : *sources) {
    if (!s.is_object()) continue;
    // Recorded before the kind is looked at, so sources that need no note count as known as well.
    if (const auto sid = text_member(s, "id")) known.emplace(*sid);
    const std::string type(text_or_empty(s, "type"));
    std::string kind = type;
    if (kind == "screen_capture") {
      const json::Value* given = member(s, "settings");
      // A copy, because the capture choice edits the settings and the document is still to be
      // converted below.
      json::Value settings = given != nullptr && given->is_object() ? *given : json::Value::object();
      kind = capture_kind_from_source_list(settings);
    }
    // Only sources whose settings are dropped get a note. The note shows the type from the file,
    // while its advice follows the resolved kind.
    if (windows_kind_for(kind).keeps_settings) continue;
    push_import_note(foreign, foreign_total,
                     {"source", std::string(text_member(s, "name").value_or("Source")), type,
                      std::string(arrival_note_for(kind))});
  }

  // Collected in full before any items are checked, since an item may refer to a scene further
  // down the list.
  std::set<std::string, std::less<>> scene_ids;
  for (const auto& scene : *scenes)
    if (scene.is_object())
      if (const auto sid = text_member(scene, "id")) scene_ids.emplace(*sid);
  std::vector<ImportNote> missing;
  std::uint64_t missing_total = 0;
  for (const auto& scene : *scenes) {
    if (!scene.is_object()) continue;
    const std::string scene_name(text_member(scene, "name").value_or("Scene"));
    const json::Value* items = member(scene, "sceneItems", "items");
    if (items == nullptr || !items->is_array()) continue;
    for (const auto& item : *items) {
      // An item that isn't an object, or has no source id, is looked up under the empty id and
      // normally ends up in the notes.
      const std::string_view source = item.is_object() ? text_or_empty(item, "sourceId") : std::string_view{};
      if (known.contains(source) || scene_ids.contains(source)) continue;
      push_import_note(missing, missing_total,
                       {"scene_item", scene_name, std::string(source),
                        "Scene item points to a missing source reference in the Streamlabs file."});
    }
  }

  // The conversion leaves out items whose source is unknown, so the analysis can't see them; that
  // is why they were collected from the original document above.
  const json::Value converted = convert_streamlabs_collection(*doc, preview_name(folder, id));
  auto preview = analyze_collection(id, converted, offered);
  if (!preview) return preview;
  preview->source = "streamlabs";
  preview->device_resets = std::move(foreign);
  preview->device_resets_total = foreign_total;
  for (auto& note : missing) {
    // The list stops at kKeptNotes, but the total below still grows by the full number, so it can
    // exceed the notes shown.
    if (preview->skipped.size() >= kKeptNotes) break;
    preview->skipped.push_back(std::move(note));
  }
  preview->skipped_total += missing_total;
  return preview;
}

ImportResult<json::Value> load_streamlabs_collection(const std::filesystem::path& folder, std::string_view id) {
  if (!acceptable_id(id)) return std::unexpected(std::string(kRefusedId));
  const auto bytes = read_file_capped(collection_path(folder, id), kCollectionFileLimit);
  if (!bytes) {
    // Only the size limit has its own message; any other read failure is reported as the
    // collection being gone.
    if (bytes.error().too_large) return std::unexpected(std::string("That Streamlabs scene collection is too large to import."));
    return std::unexpected(std::string(kGone));
  }
  const auto doc = json::parse_value(*bytes);
  if (!doc)
    return std::unexpected(std::string(
        "That Streamlabs scene collection is damaged and can't be read. Open it in Streamlabs to check it, or start "
        "fresh."));
  if (!is_root_node(*doc)) return std::unexpected(std::string(kNotStreamlabs));
  // The manifest is read only once the collection has been accepted, and a broken one costs no
  // more than the name.
  return convert_streamlabs_collection(*doc, name_from_map(read_streamlabs_manifest(folder), id));
}

}  // namespace corvalith::studio
