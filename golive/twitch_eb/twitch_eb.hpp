// Twitch enhanced broadcasting: the configuration request that describes this
// computer, the canvas and the sound, and the answer that names the encodes
// Twitch wants and where to send them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive::twitch_eb {

struct Meta {
  std::string config_id;
  bool operator==(const Meta&) const = default;
};
CORVALITH_JSON_RECORD(Meta);

struct Status {
  std::string result;
  std::optional<std::string> html_en_us;
  bool operator==(const Status&) const = default;
};
CORVALITH_JSON_RECORD(Status);

struct Endpoint {
  std::string protocol;
  std::string url_template;
  std::optional<std::string> authentication;
  bool operator==(const Endpoint&) const = default;
};
CORVALITH_JSON_RECORD(Endpoint);

struct Fps {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;
  bool operator==(const Fps&) const = default;
};
CORVALITH_JSON_RECORD(Fps);

struct Encode {
  std::string type;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<Fps> framerate;
  json::Value settings;
  std::uint32_t canvas_index = 0;
  bool operator==(const Encode&) const = default;
};
CORVALITH_JSON_RECORD(Encode);

struct Answer {
  std::optional<Meta> meta;
  std::optional<Status> status;
  std::vector<Endpoint> ingest_endpoints;
  std::vector<Encode> encoder_configurations;
  bool operator==(const Answer&) const = default;
};
CORVALITH_JSON_RECORD(Answer);

// Twitch's status message as one line of plain text.
[[nodiscard]] std::string status_message_text(const Status& status);

struct Request {
  std::optional<std::uint64_t> maximum_aggregate_bitrate;
  std::string authentication;
  std::string version;
  std::vector<std::string> supported_codecs{"h264"};
  std::optional<std::uint32_t> maximum_video_tracks;
  json::Value capabilities;
  std::uint32_t framerate_numerator = 30;
  std::uint32_t framerate_denominator = 1;
  std::uint32_t width = 0, height = 0, canvas_width = 0, canvas_height = 0;
  std::uint32_t audio_samples_per_sec = 48000;
  std::uint32_t audio_channels = 2;
  bool vod_track_audio = false;
};

inline constexpr std::string_view kConfigurationPath = "/api/v3/GetClientConfiguration";

[[nodiscard]] json::Value build_twitch_eb_request(const Request& request);

struct Config {
  std::string config_id;
  std::string url;                // the RTMP address with the key in it
  std::vector<Encode> qualities;  // 1 to 5
  std::optional<std::string> note;
};

namespace eb_error {
struct NoAnswer {
  std::string why;
};
struct Unreadable {};
struct SaidNo {
  std::string text;
};
struct NoQualities {};
}  // namespace eb_error
using Error = std::variant<eb_error::NoAnswer, eb_error::Unreadable, eb_error::SaidNo, eb_error::NoQualities>;

// "Twitch didn't answer (…)", "Twitch's answer couldn't be read", "Twitch said no: …",
// "Twitch gave no qualities or address".
[[nodiscard]] std::string to_text(const Error& error);

[[nodiscard]] std::expected<Config, Error> parse_twitch_eb_answer(std::string_view body, std::string_view stream_key);

}  // namespace corvalith::golive::twitch_eb
