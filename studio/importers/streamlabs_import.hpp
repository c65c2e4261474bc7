// Taking over a scene collection that Streamlabs Desktop saved on this computer: the
// list of its collections (names from its manifest), the preview of one with the
// sources that arrive empty and the scene items that point nowhere, and the load of
// one converted for the host to install. Streamlabs' files are only read.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/importers/collection_files.hpp"
#include "studio/importers/collection_list.hpp"
#include "studio/importers/collection_preview.hpp"
#include "studio/kinds/kind_offer.hpp"

namespace corvalith::studio {

inline constexpr const char* kStreamlabsScenesVariable = "CORVALITH_STREAMLABS_SCENES_DIR";
inline constexpr std::string_view kNoStreamlabsFolder = "Streamlabs' scene collections aren't on this computer.";
inline constexpr std::string_view kStreamlabsFallbackName = "Streamlabs scenes";
inline constexpr std::size_t kManifestLimit = 2'097'152;  // 2 MiB

[[nodiscard]] std::optional<std::filesystem::path> streamlabs_scenes_folder();
[[nodiscard]] std::optional<std::filesystem::path> chosen_streamlabs_folder();

// Collection id → the manifest's "name" value (null when absent); a later element of
// the same id wins. Empty for a manifest that is missing or broken.
[[nodiscard]] std::map<std::string, json::Value, std::less<>> read_streamlabs_manifest(
    const std::filesystem::path& folder);

[[nodiscard]] std::optional<CollectionSummary> read_streamlabs_list_entry(
    const std::filesystem::directory_entry& entry, const std::map<std::string, json::Value, std::less<>>& manifest);
[[nodiscard]] std::vector<CollectionSummary> list_streamlabs_collections(const std::filesystem::path& folder);

[[nodiscard]] ImportResult<CollectionImportPreview> preview_streamlabs_collection_file(const std::filesystem::path& folder,
                                                                                 std::string_view id,
                                                                                 const ImportableKinds& offered);
// The converted document; its "name" is the name the import hands on.
[[nodiscard]] ImportResult<json::Value> load_streamlabs_collection(const std::filesystem::path& folder,
                                                                   std::string_view id);

}  // namespace corvalith::studio
