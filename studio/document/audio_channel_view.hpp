// One strip of the audio mixer for a source that carries sound: its level in
// decibels, balance, tracks, monitoring, sync offset, mono, push keys, whether it
// counts as a microphone, how it plays on the vertical picture, and whether the
// running engine has it. Read only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

struct AudioChannelView {
  std::string name;
  std::string kind;
  std::vector<std::uint8_t> tracks;
  bool is_channel = false;
  std::uint32_t channel = 0;  // 1 to 6 for a global channel
  std::int64_t sync_ms = 0;
  float volume_db = 0;
  float balance = 0.5F;
  std::uint32_t push_to_talk_delay_ms = 0;
  std::uint32_t push_to_mute_delay_ms = 0;
  bool muted = false;
  bool mono = false;
  bool in_engine = false;
  bool push_to_talk = false;
  bool push_to_mute = false;
  bool microphone = false;
  bool has_audio = true;
  bool vertical_linked = true;
  bool everywhere_main = false;
  bool everywhere_vertical = false;
  std::uint8_t monitoring = 0;
  bool operator==(const AudioChannelView&) const = default;
};

// A linear gain in decibels, never below -100 (0 and below give -100).
[[nodiscard]] float gain_to_db(double gain);

[[nodiscard]] AudioChannelView audio_channel_view(Stage& stage, const json::Value& source, bool is_channel,
                                                  std::uint32_t channel);
// The strip's mute, level, balance, delay, monitoring word ("off", "only_me",
// "me_and_stream") and tracks, as one source's audio state is answered.
[[nodiscard]] json::Value audio_state_to_json(const AudioChannelView& view);
// Whether a source counts as a microphone when it doesn't say: audio inputs and the
// aux channels, unless their name or device names a capture card.
[[nodiscard]] bool microphone_default(std::string_view kind, std::string_view name, std::string_view device_id,
                                      bool is_channel, std::uint32_t channel);
// Main and vertical flags of a channel source; missing or not booleans count as true.
[[nodiscard]] std::pair<bool, bool> channel_everywhere_flags(const json::Value& source);
// The global channels that play on the main picture, or on the vertical one.
[[nodiscard]] std::vector<AudioChannelView> canvas_audio_devices(Stage& stage, bool vertical);

}  // namespace corvalith::studio
