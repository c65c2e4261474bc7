/*
 * Derives titles from a clip's path; both title functions go through clip_file_stem and differ in
 * what they use when it finds no name.
 */
#include "engine/clips/clip_names.hpp"

#include "base/text/utf8.hpp"

namespace corvalith::engine {

std::optional<std::string> clip_file_stem(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path that ends in a slash has an empty filename(), so "/clips/" gives none.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  return base::to_valid_utf8(stem);
}

std::string trimmed_clip_title(const std::filesystem::path& path) {
  return clip_file_stem(path).value_or("clip") + " trimmed";
}

std::string upload_clip_title(const std::filesystem::path& path) { return clip_file_stem(path).value_or(""); }

}  // namespace corvalith::engine
