// The manifest of a pack, "manifest.json": what made it, when, and how many
// rows of each table and media files it carries.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {

inline constexpr std::string_view kPackFormat = "corvapack";
inline constexpr std::uint32_t kPackVersion = 1;

struct PackManifest {
  std::string format;
  std::uint32_t version = 0;
  std::string app_version;
  std::int64_t created_at = 0;
  std::map<std::string, json::Value> counts;  // table name or "media_files" to its count
  friend bool operator==(const PackManifest&, const PackManifest&) = default;
};
CORVALITH_JSON_RECORD(PackManifest);

}  // namespace corvalith::store
