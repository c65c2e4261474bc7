// Files a collection misses found again under a folder the user picks: each missing
// path paired with the first file of the same name (letter case aside) the walk
// meets. The walk is bounded in entries and depth so a whole drive answers in time.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvalith::studio {

inline constexpr std::size_t kSearchedEntries = 200'000;
inline constexpr unsigned kDeepestSearchedFolder = 8;  // levels below the searched folder

// Missing path (as given) → the file found; nothing found, no entry. Never fails:
// folders that can't be read are passed over. Blocks for the whole walk.
[[nodiscard]] std::unordered_map<std::string, std::filesystem::path> search_missing_files(
    const std::filesystem::path& folder, const std::vector<std::string>& missing);

}  // namespace corvalith::studio
