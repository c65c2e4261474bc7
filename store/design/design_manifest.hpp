// The manifest of a design file, "manifest.json": what made it, the first
// design's name and kind, how many designs it holds, and its media files.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::store {

inline constexpr std::string_view kDesignFileFormat = "corvadesign";
inline constexpr std::uint32_t kDesignFileVersion = 1;

// One media file of a design file.
struct FileEntry {
  std::string sha256;  // 64 lowercase hex digits
  std::uint64_t bytes = 0;
  std::string mime;
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};
CORVALITH_JSON_RECORD(FileEntry);

struct DesignManifest {
  std::string format;
  std::uint32_t version = 0;
  std::string app_version;
  std::int64_t created_at = 0;
  std::string name;
  std::string kind;  // "alert", "theme", "scene" or "widget"
  std::uint64_t designs = 0;
  std::map<std::string, FileEntry> files;  // by entry name, "media/<sha256>.<ext>"
  friend bool operator==(const DesignManifest&, const DesignManifest&) = default;
};
CORVALITH_JSON_RECORD(DesignManifest);

}  // namespace corvalith::store
