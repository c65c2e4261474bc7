/*
 * Walks a folder tree depth first and pairs each missing path with a file of the same name. The
 * names are indexed in lower case first; then folders wait on an explicit stack with their depth,
 * while one entry count runs across them all. A name leaves the index at its first match, so the
 * walk ends early once nothing is wanted.
 */
#include "studio/host/reads/missing_file_search.hpp"

#include <cstddef>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/text/unicode.hpp"

namespace corvalith::studio {

namespace {

// A collection made on Windows keeps backslashes, which this system's paths
// don't split on.
std::string file_name(std::string_view path) {
  // "C:\old\Logo.png" gives "Logo.png"; a path without a separator is its own name.
  const auto cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace

std::map<std::string, std::string> find_missing_files(const std::vector<std::string>& missing,
                                                      const std::filesystem::path& folder) {
  // Lower-cased file name → the missing paths that carry it.
  std::unordered_map<std::string, std::vector<const std::string*>> wanted;
  for (const auto& path : missing) {
    wanted[base::to_lower(file_name(path))].push_back(&path);
  }
  std::map<std::string, std::string> found;
  std::size_t examined = 0;
  std::vector<std::pair<std::filesystem::path, int>> stack{{folder, 0}};
  while (!stack.empty() && !wanted.empty() && examined < kMissingSearchEntries) {
    auto [dir, depth] = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    // An error ends the listing of this folder only; the folders still on the stack are searched.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (++examined > kMissingSearchEntries || wanted.empty()) break;
      const auto& entry = *it;
      const auto name = entry.path().filename().string();
      std::error_code kind;
      // The link test comes first because is_directory follows links and would take a linked
      // folder for a real one.
      if (entry.is_symlink(kind)) {
        // A linked folder is never entered; a linked file still counts.
        if (entry.is_directory(kind)) continue;
      } else if (entry.is_directory(kind)) {
        // The start folder has depth 0, so folders at depth 8 are still read but their subfolders
        // aren't stacked.
        if (depth < kMissingSearchDepth && !name.starts_with('.')) stack.emplace_back(entry.path(), depth + 1);
        continue;
      }
      auto match = wanted.find(base::to_lower(name));
      if (match == wanted.end()) continue;
      for (const auto* path : match->second) found.emplace(*path, entry.path().string());
      wanted.erase(match);
    }
  }
  return found;
}

}  // namespace corvalith::studio
