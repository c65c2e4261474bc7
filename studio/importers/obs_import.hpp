// Taking over a scene collection that OBS Studio saved on this computer: the list of
// its collections, the preview of one, and the load of one for the host to install.
// These are the blocking jobs of the host's operations; OBS's files are only read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "studio/importers/collection_files.hpp"
#include "studio/importers/collection_list.hpp"
#include "studio/importers/collection_preview.hpp"
#include "studio/kinds/kind_offer.hpp"

namespace corvalith::studio {

inline constexpr const char* kObsScenesVariable = "CORVALITH_OBS_SCENES_DIR";
inline constexpr std::string_view kNoObsFolder = "OBS's scene collections aren't on this computer.";

// APPDATA's "obs-studio/basic/scenes" when it is there.
[[nodiscard]] std::optional<std::filesystem::path> obs_scenes_folder();
// CORVALITH_OBS_SCENES_DIR when set and not empty, else obs_scenes_folder().
[[nodiscard]] std::optional<std::filesystem::path> chosen_obs_folder();

// Scenes are the elements of "sources" that are objects with "id" "scene"; every
// other element is a source. Both 0 for anything but an object with a "sources" array.
[[nodiscard]] std::pair<std::uint64_t, std::uint64_t> count_scenes_and_sources(const json::Value& document);

// One entry of the folder's listing, or none for a file that isn't a readable OBS
// collection.
[[nodiscard]] std::optional<CollectionSummary> obs_collection_entry(const std::filesystem::directory_entry& entry);
// Never fails: an unreadable folder lists nothing.
[[nodiscard]] std::vector<CollectionSummary> list_obs_collections(const std::filesystem::path& folder);

[[nodiscard]] ImportResult<CollectionImportPreview> preview_obs_collection_file(const std::filesystem::path& folder,
                                                                          std::string_view id,
                                                                          const ImportableKinds& offered);
// The parsed document, whatever its shape; the install decides what it takes.
[[nodiscard]] ImportResult<json::Value> load_obs_collection(const std::filesystem::path& folder, std::string_view id);
// The name an import hands on: the document's "name" when it is text, else the id.
[[nodiscard]] std::string obs_collection_name(const json::Value& document, std::string_view id);

struct ObsInstallReport {
  std::string name;
  std::vector<std::string> blocked_pages;
  std::vector<std::string> missing;  // kinds not offered, ascending bytes, each once
  std::uint64_t scenes = 0;
  std::uint64_t sources = 0;
  std::uint64_t web_pages = 0;
  bool operator==(const ObsInstallReport&) const = default;
};
CORVALITH_JSON_RECORD(ObsInstallReport);

[[nodiscard]] ObsInstallReport obs_install_report(const json::Value& document, const ImportableKinds& offered);

}  // namespace corvalith::studio
