// Small pure helpers for what the program compares with OBS or hands to it:
// the host of a server address, the outside overlay service a page belongs
// to, the custom RTMP stream service, and the names and browser-source
// settings of what the program puts into OBS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"

namespace corvalith::obs {

// Where OBS streams to: OBS's service type and its settings, carried as OBS
// gives them.
struct StreamService {
  std::string kind;
  json::Value settings;
  bool operator==(const StreamService&) const = default;
};
CORVALITH_JSON_RECORD(StreamService);

// The prefix of every scene and source the program makes in OBS.
inline constexpr std::string_view kObsNamePrefix = "Corvalith: ";
inline constexpr std::string_view kOwnSourceMark = "Corvalith:";

inline constexpr std::string_view kStreamElementsDomain = "streamelements.com";
inline constexpr std::string_view kStreamlabsDomain = "streamlabs.com";

// The host after "://", up to ':', '/' or '?', trimmed and in small ASCII letters.
[[nodiscard]] std::optional<std::string> url_host(std::string_view address);
// "StreamElements" or "Streamlabs" for a page of theirs (sub-domains too).
[[nodiscard]] std::optional<std::string> overlay_service_label(std::string_view address);
// OBS already streams to exactly this custom RTMP server.
[[nodiscard]] bool is_custom_rtmp_server(const StreamService& service, std::string_view server);
[[nodiscard]] StreamService custom_rtmp_service_settings(std::string_view server, std::string_view key);
// "Corvalith: " and the name without control characters, at most 60 of its
// characters, trimmed.
[[nodiscard]] std::string obs_object_name(std::string_view name);
[[nodiscard]] json::Value browser_source_settings(std::string_view url, std::uint32_t width, std::uint32_t height,
                                                  bool reroute_audio);
// A browser source's side from an overlay's: a negative width is 1920, a
// negative height 1080.
inline constexpr std::uint32_t kFallbackSourceWidth = 1920;
inline constexpr std::uint32_t kFallbackSourceHeight = 1080;
[[nodiscard]] std::uint32_t browser_source_side(std::int32_t side, std::uint32_t fallback);

}  // namespace corvalith::obs
