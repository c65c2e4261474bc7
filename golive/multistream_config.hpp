// What the Aitum multistream plug-in of an external OBS would stream for one
// OBS profile, from its "config.json": each output's name and server host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::golive {

inline constexpr std::uintmax_t kMultistreamConfigLimit = 1024 * 1024;

struct MultistreamOutput {
  std::string name;
  std::string host;
  bool operator==(const MultistreamOutput&) const = default;
};

// The profile's "outputs" then "vertical_outputs"; empty when the text isn't
// JSON or nothing matches.
[[nodiscard]] std::vector<MultistreamOutput> parse_multistream_config(std::string_view text,
                                                                     std::string_view profile);

// Blocking: the first candidate that is a regular file (through links) is the
// only one read; none when there is none, or it is over 1 MiB or unreadable.
[[nodiscard]] std::optional<std::vector<MultistreamOutput>> read_multistream_config(
    std::span<const std::filesystem::path> candidates, std::string_view profile);

}  // namespace corvalith::golive
