// How the go-live page names an external OBS's stream targets: the label of
// the stream service OBS had before it was pointed here, and the platform an
// Aitum Multistream output streams to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/platform.hpp"
#include "obs/payload/obs_payloads.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kServiceLabelChars = 40;
inline constexpr std::string_view kCustomServerLabel = "a custom server";

// A common service's name (its first 40 characters), else "a custom server".
[[nodiscard]] std::string obs_stream_service_label(const obs::StreamService& service);

// By the server's host (lower case) when it names a platform, else by words
// in the output's name; none when neither tells.
[[nodiscard]] std::optional<core::Platform> platform_of_server_url(const std::optional<std::string>& host,
                                                                   std::string_view name);

}  // namespace corvalith::golive
