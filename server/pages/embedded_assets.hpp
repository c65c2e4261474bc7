// The two tables of web files compiled into the program: the user interface
// (folder ui/) and the overlay pages with the built-in design catalogue
// (folder overlay/). Sorted by path in byte order; found by exact path after
// every "\" is turned into "/"; nothing is read from disk.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvalith::server {

struct AssetEntry {
  std::string_view path;
  std::uint64_t created = 0;   // Unix seconds
  std::uint64_t modified = 0;  // Unix seconds
  std::string_view mime_type;
  std::array<std::uint8_t, 32> sha256{};
  std::span<const unsigned char> bytes;
};

std::span<const AssetEntry> ui_asset_table();
std::span<const AssetEntry> overlay_asset_table();

// The entry at exactly `path` (with "\" read as "/"), by bisection.
const AssetEntry* find_asset(std::span<const AssetEntry> table, std::string_view path);
const AssetEntry* lookup_ui_asset(std::string_view path);
const AssetEntry* lookup_overlay_asset(std::string_view path);

inline std::string_view asset_text(const AssetEntry& e) {
  return {reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size()};
}

}  // namespace corvalith::server
