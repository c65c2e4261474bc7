// Where the collection's missing files might be now: a search under a folder the
// user picks for files of the same name. It only reads the disk, and is bounded
// (depth 8, 200,000 entries) so a search of a whole drive ends. Blocking.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvalith::studio {

inline constexpr int kMissingSearchDepth = 8;
inline constexpr std::size_t kMissingSearchEntries = 200'000;

// Missing path as the collection stores it → the first file found whose name
// matches its name, compared in lower case. Unmatched paths are absent; an
// unreadable or absent folder finds nothing. Hidden folders (a leading ".")
// and linked folders are never entered.
[[nodiscard]] std::map<std::string, std::string> find_missing_files(const std::vector<std::string>& missing,
                                                                    const std::filesystem::path& folder);

}  // namespace corvalith::studio
