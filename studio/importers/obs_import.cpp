/*
 * Finds OBS's saved collections on disk, lists them, previews one or loads one, and sums up what
 * an install brought. Preview and load take an id, check it before building a path from it, and
 * turn each failure into a text for the user. Listing is lenient instead: a file it can't use is
 * left out without a word. Counting and naming are shared by the listing and the install report,
 * so the two agree.
 */
#include "studio/importers/obs_import.hpp"

#include <fmt/format.h>

#include <set>
#include <tuple>
#include <system_error>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

using json::field;

// The quoted names are the keys of the JSON form, so they have to stay as they are for its readers
// even if a member is renamed.
CORVALITH_JSON_RECORD_FORM(ObsInstallReport, "ObsInstallReport", field("name", &ObsInstallReport::name),
                           field("blocked_pages", &ObsInstallReport::blocked_pages),
                           field("missing", &ObsInstallReport::missing), field("scenes", &ObsInstallReport::scenes),
                           field("sources", &ObsInstallReport::sources),
                           field("web_pages", &ObsInstallReport::web_pages))

namespace {

constexpr std::string_view kRefusedId = "That isn't one of OBS's scene collections.";

std::string gone(std::string_view id) { return fmt::format("OBS's scene collection \"{}\" isn't there any more.", id); }

// The id must have passed is_valid_collection_id, because it is joined to the folder as it stands;
// one such as "a/b" would point elsewhere. The ending is appended, not swapped in, so a dot inside
// an id survives.
std::filesystem::path collection_path(const std::filesystem::path& folder, std::string_view id) {
  return folder / std::filesystem::path(std::string(id) + ".json");
}

}  // namespace

std::optional<std::filesystem::path> obs_scenes_folder() { return appdata_folder("obs-studio/basic/scenes"); }

std::optional<std::filesystem::path> chosen_obs_folder() {
  return choose_collections_folder(kObsScenesVariable, "obs-studio/basic/scenes");
}

std::pair<std::uint64_t, std::uint64_t> count_scenes_and_sources(const json::Value& document) {
  const json::Value* sources = document.is_object() ? member(document, "sources") : nullptr;
  if (sources == nullptr || !sources->is_array()) return {0, 0};
  std::uint64_t scenes = 0;
  for (const auto& s : *sources)
    if (s.is_object() && text_member(s, "id") == std::optional<std::string_view>("scene")) ++scenes;
  // Whatever isn't a scene counts as a source: two scenes, a group and a bare number give 2 and 2.
  // Device slots outside "sources" aren't counted, so the preview can show more sources than this.
  return {scenes, sources->size() - scenes};
}

// The file name is judged first, so a file with an unfit name is never read. The read is capped,
// which keeps one huge file from holding up the listing.
std::optional<CollectionSummary> obs_collection_entry(const std::filesystem::directory_entry& entry) {
  const auto stem = json_file_stem(entry.path().filename());
  if (!stem || !is_valid_collection_id(*stem)) return std::nullopt;
  const auto bytes = read_file_capped(entry.path(), kCollectionFileLimit);
  if (!bytes) return std::nullopt;
  auto doc = json::parse_value(*bytes);
  if (!doc || !doc->is_object()) return std::nullopt;
  // The same rule as in analyze_collection: an absent "sources" is fine and lists with zero
  // counts, another shape is not.
  if (const json::Value* sources = member(*doc, "sources"); sources != nullptr && !sources->is_array())
    return std::nullopt;
  const auto [scenes, sources] = count_scenes_and_sources(*doc);
  return CollectionSummary{*stem, obs_collection_name(*doc, *stem), scenes, sources};
}

std::vector<CollectionSummary> list_obs_collections(const std::filesystem::path& folder) {
  std::vector<CollectionSummary> out;
  std::error_code ec;
  // A folder that can't be opened sets ec here, so the loop never starts and the list stays empty.
  std::filesystem::directory_iterator it(folder, ec);
  // A listing error ends the listing with what it found so far.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (auto e = obs_collection_entry(*it)) out.push_back(std::move(*e));
  // The directory iterator promises no order, so the order by name has to come from here.
  sort_collection_list(out);
  return out;
}

ImportResult<CollectionImportPreview> preview_obs_collection_file(const std::filesystem::path& folder, std::string_view id,
                                                            const ImportableKinds& offered) {
  if (!is_valid_collection_id(id)) return std::unexpected(std::string(kRefusedId));
  // The two texts passed in are for a file that is missing and for one that doesn't parse.
  auto doc = read_collection_json(
      collection_path(folder, id), gone(id),
      fmt::format("OBS's scene collection \"{}\" couldn't be read because the JSON is damaged.", id));
  if (!doc) return std::unexpected(std::move(doc.error()));
  return analyze_collection(id, *doc, offered);
}

ImportResult<json::Value> load_obs_collection(const std::filesystem::path& folder, std::string_view id) {
  if (!is_valid_collection_id(id)) return std::unexpected(std::string(kRefusedId));
  auto bytes = read_file_capped(collection_path(folder, id), kCollectionFileLimit);
  if (!bytes) {
    // Size is the one read failure told apart; any other is reported as the collection being gone.
    if (bytes.error().too_large)
      return std::unexpected(fmt::format("OBS's scene collection \"{}\" is too large to import.", id));
    return std::unexpected(gone(id));
  }
  auto doc = json::parse_value(*bytes);
  if (!doc)
    return std::unexpected(fmt::format(
        "OBS's scene collection \"{}\" is damaged and can't be read. Open it in OBS to check it, or start fresh.", id));
  // Moves the document into the result; returning *doc as it is would copy the whole tree.
  return std::move(*doc);
}

std::string obs_collection_name(const json::Value& document, std::string_view id) {
  if (document.is_object())
    if (const auto name = text_member(document, "name")) return std::string(*name);
  return std::string(id);
}

// Works on any shape: what isn't an object comes out with the name "OBS" and zero counts. The
// blocked_pages and web_pages fields keep their defaults here.
ObsInstallReport obs_install_report(const json::Value& document, const ImportableKinds& offered) {
  ObsInstallReport out;
  out.name = obs_collection_name(document, "OBS");
  std::set<std::string, std::less<>> missing;
  if (const json::Value* sources = document.is_object() ? member(document, "sources") : nullptr;
      sources != nullptr && sources->is_array()) {
    for (const auto& s : *sources) {
      const std::string_view kind = s.is_object() ? text_or_empty(s, "id") : std::string_view{};
      // Entries without a kind are passed over, so unlike the preview's list this one never holds
      // an empty kind. They still count as sources below.
      if (kind.empty() || kind == "scene" || kind == "group") continue;
      if (!offered.sources.contains(kind)) missing.emplace(kind);
    }
  }
  out.missing.assign(missing.begin(), missing.end());
  std::tie(out.scenes, out.sources) = count_scenes_and_sources(document);
  return out;
}

}  // namespace corvalith::studio
