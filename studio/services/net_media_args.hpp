// The FFmpeg command line of a network media source: the address opened with a
// short probe and a time-out for its protocol, the user's allowed options, and up to
// two outputs (1280 x 720 RGBA on the standard output, float stereo sound to the
// run's loopback target).
//
// FFmpeg only ever opens the protocols the address's scheme needs: its own
// `-protocol_whitelist` is always set from the scheme, the user's is never taken,
// and an address of any other scheme (a file, concat:, pipe:, subfile:...) or one
// that would make FFmpeg listen instead of connect gives no command line at all.
// Credentials only ever travel over https, and then with the peer's certificate
// checked.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

struct FfmpegOption {
  std::string name;
  std::string value;
  friend bool operator==(const FfmpegOption&, const FfmpegOption&) = default;
};

inline constexpr std::uint32_t kNetMediaWidth = 1280;
inline constexpr std::uint32_t kNetMediaHeight = 720;

[[nodiscard]] std::optional<std::vector<std::string>> build_net_media_args(const json::Value& settings,
                                                                           std::string_view sound_target,
                                                                           bool picture, bool sound, bool hw_allowed,
                                                                           std::chrono::microseconds timeout);

[[nodiscard]] std::vector<FfmpegOption> parse_ffmpeg_options(std::string_view text);

// Removes what would send credentials to an address that isn't https://; true when
// the list changed.
bool strip_net_media_credentials(std::string_view input, std::vector<FfmpegOption>& options);

// False for an option that must go; a "headers" value may lose its credential lines.
[[nodiscard]] bool keep_net_media_option(FfmpegOption& option);

// The protocols FFmpeg may open for this address, or none when the address's
// scheme isn't a network media one or it asks FFmpeg to listen.
[[nodiscard]] std::optional<std::string_view> net_media_protocols(std::string_view input);

}  // namespace corvalith::studio
