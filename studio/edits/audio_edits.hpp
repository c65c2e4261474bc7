// A source's sound in the document: its fader (gains come in decibels and are kept
// as linear multipliers), balance, monitoring, tracks, its own fader and mute on the
// vertical picture, its push-to-talk and push-to-mute switches, and the six global
// audio channels that play in every scene of one picture or both. The engine
// follows from the document; none of these talks to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// -100 dB and below give 0; else 10^(dB/20), the gain first held to -100..26 dB.
[[nodiscard]] json::Value gain_multiplier(float db);

[[nodiscard]] StageResult<void> set_volume_db(Stage& stage, std::string_view source, float db);
[[nodiscard]] StageResult<void> set_balance(Stage& stage, std::string_view source, float balance);
[[nodiscard]] StageResult<void> set_monitoring_type(Stage& stage, std::string_view source, std::uint8_t monitoring);
[[nodiscard]] StageResult<void> set_audio_tracks(Stage& stage, std::string_view source,
                                                 const std::vector<std::uint8_t>& tracks);
[[nodiscard]] StageResult<void> set_vertical_linked(Stage& stage, std::string_view source, bool linked);
[[nodiscard]] StageResult<void> set_vertical_volume_db(Stage& stage, std::string_view source, float db);
[[nodiscard]] StageResult<void> set_vertical_muted(Stage& stage, std::string_view source, bool muted);

// The vertical members, where absent or null, start as copies of the main ones.
void seed_vertical_audio(json::Value& source);
// "push-to-talk" or "push-to-mute", and its "-delay" (at most 5000 ms).
void write_push_setting(json::Value& source, std::string_view key, std::optional<bool> on,
                        std::optional<std::uint32_t> delay_ms);

// "corvalith_everywhere": removed when both are true, else {"main", "vertical"}.
void set_everywhere(json::Value& source, bool main, bool vertical);
// With both false the source leaves its channel, and stays as an ordinary source
// only while a scene, group or program copy still shows it.
void set_global_audio_canvases(json::Value& document, std::string_view slot, bool main, bool vertical);

// What a channel command fills a channel with.
struct ChannelDevice {
  std::string kind;
  std::string name;
  json::Value settings;
};
// With a device: a fresh source in the channel (nothing of the old one kept); without
// one: the channel emptied and its source's items taken out of every scene.
[[nodiscard]] StageResult<void> set_audio_channel(Stage& stage, std::uint32_t channel,
                                                  std::optional<ChannelDevice> device, bool main, bool vertical);
// 0 main, 1 vertical: the channel stops playing on that picture.
[[nodiscard]] StageResult<void> take_channel_off_canvas(Stage& stage, std::uint32_t channel, std::uint8_t canvas);
[[nodiscard]] StageResult<void> set_plays_everywhere(Stage& stage, std::string_view source, std::optional<bool> main,
                                                     std::optional<bool> vertical);

}  // namespace corvalith::studio
