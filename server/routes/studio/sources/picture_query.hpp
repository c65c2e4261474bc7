// The query of the Studio's picture routes: the width asked for, whether the
// filters are drawn, and an optional scene item. Nothing is clamped here; the
// Studio sets its own limits.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::server {

struct PictureQuery {
  std::optional<std::string> scene;
  std::optional<std::int64_t> item;
  std::uint32_t w = 256;
  bool filters = false;
  friend bool operator==(const PictureQuery&, const PictureQuery&) = default;
};

// Why the query doesn't read, for the router's plain-text refusal.
[[nodiscard]] std::expected<PictureQuery, std::string> read_picture_query(std::optional<std::string_view> query);

}  // namespace corvalith::server
