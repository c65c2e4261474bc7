// Twitch enhanced broadcasting at the Studio's stream start: the versions of
// the picture Twitch wants beside the main one, asked of Twitch's ingest
// service for the first destination that turns it on. The stream starts
// whatever happens here; what went wrong is a notice for the user.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "golive/twitch_eb/twitch_eb.hpp"
#include "studio/settings/studio_settings.hpp"
#include "ziroraraz/engine/canvas_spec.hpp"

namespace corvalith::engine {

class Engine;

struct TwitchEbStart {
  std::vector<ziroraraz::ExtraQuality> tracks;  // beside the main video; empty: none
  std::optional<std::string> notice;
};

inline constexpr std::chrono::milliseconds kTwitchEbRequestLimit{5'000};

// Empties the stored answer first, and stores the new one only when every
// version Twitch asked for can run.
[[nodiscard]] async::Task<TwitchEbStart> fetch_twitch_eb_config(const Engine& engine,
                                                               const studio::StudioSettings& settings);

// POSTs `body` to the configuration path under `service` within `limit`. The
// error is the text the user reads: the client's, the reader's, or "HTTP 503"
// for a refusal that isn't an answer at all.
[[nodiscard]] async::Task<std::expected<golive::twitch_eb::Config, std::string>> post_twitch_eb_request(
    const connector::http::Client& client, std::string_view service, std::string body, std::string stream_key,
    std::chrono::milliseconds limit);

// The answer's versions lower than the main picture, as the stream start encodes them.
[[nodiscard]] std::vector<ziroraraz::ExtraQuality> encode_bitrate_for(const golive::twitch_eb::Config& answer,
                                                                      std::uint32_t output_height);

}  // namespace corvalith::engine
