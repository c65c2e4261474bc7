// The saved go-live configuration (settings key "golive"): the destinations
// in the user's order with their picture and quality choices, upload
// protection and its rules, where the vertical picture comes from and how it
// is cut, the advanced network and retry settings, and Auto Quality. The
// reader takes any value of the members' types; the go-live checks judge the
// values before a change is saved. Member initialisers are the defaults a
// stored document may leave out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::golive {

enum class DestinationKind : std::uint8_t { Twitch, Youtube, Kick, Custom };
CORVALITH_JSON_ENUM(DestinationKind);
enum class DestinationCanvas : std::uint8_t { Main, Vertical };
CORVALITH_JSON_ENUM(DestinationCanvas);
enum class VerticalSource : std::uint8_t { Canvas, Cut };
CORVALITH_JSON_ENUM(VerticalSource);
enum class IpFamily : std::uint8_t { Auto, V4, V6 };
CORVALITH_JSON_ENUM(IpFamily);
enum class CutLayout : std::uint8_t { CameraTop, SmallCamera, HalfHalf, GameOnly };
CORVALITH_JSON_ENUM(CutLayout);
enum class CutEncoder : std::uint8_t { Auto, Processor };
CORVALITH_JSON_ENUM(CutEncoder);
enum class VideoCodec : std::uint8_t { H264, Hevc, Av1, Vp9 };
CORVALITH_JSON_ENUM(VideoCodec);
// "h264", "hevc", "av1" or "vp9", as the JSON form writes it.
[[nodiscard]] std::string_view codec_key(VideoCodec c);

// A destination's quality of its own.
struct CustomQuality {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  std::optional<VideoCodec> codec;
  bool operator==(const CustomQuality&) const = default;
};
CORVALITH_JSON_RECORD(CustomQuality);

struct SameAsMain {
  bool operator==(const SameAsMain&) const = default;
};

// Tagged by "mode": "same_as_main" or "custom" with the custom members beside it.
struct DestinationQuality : std::variant<SameAsMain, CustomQuality> {
  using variant::variant;
  friend bool operator==(const DestinationQuality& a, const DestinationQuality& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};
CORVALITH_JSON_UNION(DestinationQuality);

struct DestinationConfig {
  std::string id;
  DestinationKind kind = DestinationKind::Twitch;
  std::optional<std::string> name;  // a custom destination's display name
  std::optional<std::string> url;   // a custom destination's server address
  bool enabled = false;
  DestinationCanvas canvas = DestinationCanvas::Main;
  bool light = false;     // receives the lighter stream
  bool enhanced = false;  // Twitch enhanced broadcasting
  std::optional<std::string> brand;
  DestinationQuality quality;
  bool operator==(const DestinationConfig&) const = default;
};
CORVALITH_JSON_RECORD(DestinationConfig);

// One rectangle of the main picture, in fractions of its width and height.
struct CutBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const CutBox&) const = default;
};
CORVALITH_JSON_RECORD(CutBox);

// The vertical picture cut out of the main stream.
struct CutConfig {
  CutLayout layout = CutLayout::CameraTop;
  CutBox camera{0.74, 0.04, 0.24, 0.31};
  CutBox game{0.22, 0.0, 0.56, 1.0};
  std::uint8_t camera_share = 38;  // percent of the height
  std::uint32_t width = 1080;
  std::uint32_t height = 1920;
  std::uint32_t fps = 30;
  std::uint32_t kbps = 4500;
  CutEncoder encoder = CutEncoder::Auto;
  bool operator==(const CutConfig&) const = default;
};
CORVALITH_JSON_RECORD(CutConfig);

// When upload protection pauses a destination and brings it back.
struct Rules {
  std::uint8_t slow_pct = 70;
  std::uint32_t trouble_s = 4;
  std::uint32_t calm_s = 10;
  std::uint32_t first_pause_s = 60;
  std::uint32_t max_pause_s = 600;
  std::optional<std::string> first_to_pause;  // none: the last of the list
  bool operator==(const Rules&) const = default;
};
CORVALITH_JSON_RECORD(Rules);

// The options of one destination, kept by its id.
struct DestAdvanced {
  std::optional<std::string> server;  // another ingest server
  std::uint32_t first_retry_s = 1;
  std::uint32_t max_retry_s = 30;
  std::optional<std::string> backup;  // id of the destination that stands in
  bool simulcast = false;
  bool operator==(const DestAdvanced&) const = default;
};
CORVALITH_JSON_RECORD(DestAdvanced);

struct Advanced {
  Rules rules;
  std::uint8_t keep_free_pct = 20;
  std::uint16_t port = 1935;  // the local ingest, from the next start
  std::map<std::string, DestAdvanced> per;
  bool ignore_service_limits = false;
  IpFamily ip_family = IpFamily::Auto;
  std::optional<std::string> bind;  // the one connection to send through
  bool operator==(const Advanced&) const = default;
};
CORVALITH_JSON_RECORD(Advanced);

struct GoLiveConfig {
  std::vector<DestinationConfig> destinations;
  bool protect = true;
  bool aitum_ok = false;
  VerticalSource vertical_source = VerticalSource::Canvas;
  CutConfig cut;
  Advanced advanced;
  bool auto_quality = true;
  bool operator==(const GoLiveConfig&) const = default;
};
CORVALITH_JSON_RECORD(GoLiveConfig);

// The advanced settings a configuration without them takes: the default
// rules, 20 % of the upload kept free, port 1935, no per-destination options.
[[nodiscard]] Advanced advanced_default();

// Twitch, YouTube, Kick and YouTube's vertical destination, all switched off.
[[nodiscard]] GoLiveConfig go_live_config_default();

}  // namespace corvalith::golive
