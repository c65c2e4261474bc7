// One byte range of a file from a Range header: "bytes=a-b", "bytes=a-" or
// "bytes=-n", clamped to the file; a list of ranges, another unit or a range
// the file cannot satisfy gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvalith::server {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // inclusive
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

std::optional<ByteRange> parse_byte_range(std::string_view header, std::uint64_t total);

}  // namespace corvalith::server
