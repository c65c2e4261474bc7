// What a Studio stream output is started with: its encoder settings (the
// settings' under the destinations' cap), the extra qualities handed to the
// engine unchanged, and the reconnection, delay and VOD choices of the settings.
// The running main stream keeps its copy for the live changes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "studio/services/encoder_settings.hpp"
#include "studio/settings/studio_settings.hpp"
#include "ziroraraz/engine/canvas_spec.hpp"

namespace corvalith::studio {

struct StreamRequest {
  EncoderSettings encoder;
  std::vector<ziroraraz::ExtraQuality> qualities;
  bool reconnect = true;
  std::uint32_t reconnect_tries = 0;
  std::uint32_t reconnect_every_s = 0;
  std::uint32_t delay_s = 0;
  bool vod = false;
  std::uint8_t vod_track = 0;  // 0 off, 2 to 6 the sound track sent as the VOD track
  bool own_encoder = false;
  friend bool operator==(const StreamRequest&, const StreamRequest&) = default;
};

[[nodiscard]] inline StreamRequest stream_request_for(const StudioSettings& settings, EncoderSettings encoder,
                                                      std::vector<ziroraraz::ExtraQuality> qualities) {
  return {.encoder = std::move(encoder),
          .qualities = std::move(qualities),
          .reconnect = settings.reconnect,
          .reconnect_tries = settings.reconnect_tries,
          .reconnect_every_s = settings.reconnect_every_s,
          .delay_s = settings.delay_s,
          .vod = settings.twitch_vod_track >= 2,
          .vod_track = settings.twitch_vod_track,
          .own_encoder = settings.own_encoder};
}

}  // namespace corvalith::studio
