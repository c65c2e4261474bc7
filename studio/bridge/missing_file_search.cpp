/*
 * Pairs missing paths with files on disk in one walk, comparing lower-cased file names. The paths
 * are grouped by that name first, so a file costs one lookup however many paths share its name. An
 * explicit stack then drives the walk depth first, and the results gathered so far are returned
 * when a limit is reached.
 */
#include "studio/bridge/missing_file_search.hpp"

#include <cstdint>
#include <system_error>
#include <utility>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::studio {

std::unordered_map<std::string, std::filesystem::path> search_missing_files(const std::filesystem::path& folder,
                                                                            const std::vector<std::string>& missing) {
  // The pointers refer to strings in the caller's vector, which must stay unchanged during the
  // walk.
  std::unordered_map<std::string, std::vector<const std::string*>> groups;
  for (const auto& path : missing) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || !base::valid_utf8(name)) continue;
    groups[base::to_lower(name)].push_back(&path);
  }

  std::unordered_map<std::string, std::filesystem::path> found;
  std::vector<std::pair<std::filesystem::path, std::uint8_t>> stack{{folder, 0}};
  std::size_t visited = 0;
  while (!stack.empty()) {
    const auto [dir, depth] = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (++visited > kSearchedEntries || found.size() >= missing.size()) return found;
      const auto& entry = *it;
      std::error_code type_ec;
      const std::string name = entry.path().filename().string();
      // Linked folders are never pushed, so a link back to a parent can't make the walk circle.
      if (entry.is_directory(type_ec) && !entry.is_symlink(type_ec)) {
        // The searched folder has depth 0, so a folder at depth 8 is still read and one at depth 9
        // isn't.
        if (depth + 1U <= kDeepestSearchedFolder && !name.starts_with('.'))
          stack.emplace_back(entry.path(), static_cast<std::uint8_t>(depth + 1));
        continue;
      }
      const auto group = groups.find(base::to_lower(name));
      if (group == groups.end()) continue;
      for (const std::string* path : group->second) found.try_emplace(*path, entry.path());
    }
  }
  return found;
}

}  // namespace corvalith::studio
