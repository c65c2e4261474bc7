// The files the collection's sources, filters and transitions name that can't be
// found here (a collection moved to another computer, media moved away), so the
// page can offer to point them to their new places. One metadata look per path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

struct MissingFile {
  std::string name;  // of the source, filter or transition
  std::string kind;
  std::string key;    // "file", "local_file", "image_path", "text_file", "path", "luma_image"
  std::string label;  // "Image", "File", "Text file", "Video"
  std::string path;
  std::optional<std::string> owner;  // a filter's source
  bool operator==(const MissingFile&) const = default;
};

[[nodiscard]] std::vector<MissingFile> source_files(Stage& stage);
void missing_files_of(std::vector<MissingFile>& list, const json::Value& object, std::optional<std::string> owner);

}  // namespace corvalith::studio
