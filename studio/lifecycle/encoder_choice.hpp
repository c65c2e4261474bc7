// From the Studio's settings to the encoder settings of each output: which encoder
// the user's choice names among those the Studio offers, its H.264 and HEVC
// variants, the platform's cap and the bitrate step-down on the main stream, the
// recording's own qualities and what an encode group's output starts with.
// Pure functions, but for the stream delay's memory cap that a group sets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "golive/plan/encode_group.hpp"
#include "studio/lifecycle/stream_request.hpp"
#include "studio/services/encoder_settings.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

// What the destinations allow the main stream.
struct StreamCap {
  std::optional<std::uint32_t> max_kbps;
  std::uint32_t keyframe_s = 0;  // 0 keeps the settings'
  bool h264_only = false;
  bool no_b_frames = false;
  friend bool operator==(const StreamCap&, const StreamCap&) = default;
};

// The encoder ids the Studio offers, in the catalogue's order.
[[nodiscard]] std::vector<std::string> offered_encoder_ids();

// The main stream's encoder settings. `offered` stands for the catalogue's list.
[[nodiscard]] EncoderSettings normalize_encoder_id(const StudioSettings& settings,
                                                   std::span<const std::string> offered);
[[nodiscard]] EncoderSettings normalize_encoder_id(const StudioSettings& settings);

[[nodiscard]] std::string h264_encoder_variant(std::string_view id);
[[nodiscard]] std::string hevc_encoder_variant(std::string_view id);

// `pct` (held within 10 to 100) of the bitrate, never under 300 kbit/s: how auto
// quality and the step-down lower a stream.
[[nodiscard]] std::uint32_t stepped_down_kbps(std::uint32_t kbps, std::uint8_t pct);

// The two differ in nothing but their bitrates: a running encoder can take the
// other's in place.
[[nodiscard]] bool same_shape(const EncoderSettings& a, const EncoderSettings& b);

// The main stream under the cap; a step-down keeps `step_down_pct` (10 to 100) of the
// bitrate, never under 300 kbit/s.
[[nodiscard]] EncoderSettings output_encoder_params(const StudioSettings& settings, const std::optional<StreamCap>& cap,
                                                    bool step_down, std::uint8_t step_down_pct);

// The recording's and the replay buffer's: at the full picture or the recording's own
// size, and with the "custom" quality at the recording's own bitrate when it has one.
[[nodiscard]] EncoderSettings recording_encoder_params(const StudioSettings& settings,
                                                       std::span<const std::string> offered);
[[nodiscard]] EncoderSettings recording_encoder_params(const StudioSettings& settings);

// What the recording uses: the capped stream's settings at the canvas's size when it
// records at the stream's quality under a cap, else its own.
[[nodiscard]] EncoderSettings stream_output_params(const StudioSettings& settings, const std::optional<StreamCap>& cap);

// What an encode group's output starts with: the main stream's encoder at the
// group's bitrates, key frames, codec and size, its renditions handed on as the
// engine's extra qualities. Also sets the stream delay's memory cap from the settings.
[[nodiscard]] StreamRequest group_encoder_settings(const StudioSettings& settings, const golive::EncodeGroup& group);

// delay_max_mb held within 16 to 4096, as every stream start sets the delay's cap.
[[nodiscard]] std::uint32_t stream_delay_limit_mb(const StudioSettings& settings);

}  // namespace corvalith::studio
