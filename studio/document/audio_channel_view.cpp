/*
 * Turns the loosely typed members of a source into one mixer strip, with a default wherever a
 * member is missing or of the wrong type. audio_channel_view does the reading and asks the engine,
 * if there is one, whether it holds the source. canvas_audio_devices runs it over the global
 * channel slots and keeps those that play on the wanted canvas. audio_state_to_json then picks the
 * part of a strip that is given out as an answer.
 */
#include "studio/document/audio_channel_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text/ascii.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr float kSilentDb = -100;
constexpr std::uint64_t kLongestPushDelayMs = 5000;
constexpr std::uint64_t kForceMono = 2;  // OBS's force-mono source flag

// Negative, fractional and missing delays read as 0. The cap is applied in 64 bits, before
// narrowing: 4294967297 gives 5000, where narrowing first would give 1.
std::uint32_t delay_of(const Value& source, std::string_view key) {
  const Value* v = member(source, key);
  if (v == nullptr || !v->is_number_unsigned()) return 0;
  return static_cast<std::uint32_t>(std::min(v->get<std::uint64_t>(), kLongestPushDelayMs));
}

// A member set to null counts as absent.
bool present(const Value& source, std::string_view key) {
  const Value* v = member(source, key);
  return v != nullptr && !v->is_null();
}

}  // namespace

std::pair<bool, bool> channel_everywhere_flags(const Value& source) {
  const Value* flags = member(source, "corvalith_everywhere");
  if (flags == nullptr || !flags->is_object()) return {true, true};
  return {bool_member(*flags, "main").value_or(true), bool_member(*flags, "vertical").value_or(true)};
}

// Channels 1 and 2 are ruled out first, whatever their kind. After that an audio input kind or a
// channel from 3 to 6 qualifies, unless a capture word turns up in the name or the device. Outside
// the channels, a "pulse_input_capture" named "Desk Mic" with no device gives true, and one named
// "HDMI In" gives false.
bool microphone_default(std::string_view kind, std::string_view name, std::string_view device_id, bool is_channel,
                        std::uint32_t channel) {
  if (is_channel && (channel == 1 || channel == 2)) return false;
  constexpr std::array<std::string_view, 4> kInputs = {"wasapi_input_capture", "pulse_input_capture",
                                                       "alsa_input_capture", "coreaudio_input_capture"};
  const bool input = std::find(kInputs.begin(), kInputs.end(), kind) != kInputs.end();
  if (!input && !(is_channel && channel >= 3 && channel <= 6)) return false;
  constexpr std::array<std::string_view, 12> kCaptureWords = {
      "capture", "cam link", "elgato", "hdmi", "av.io", "avermedia", "magewell", "blackmagic", "decklink",
      "usb video", "usb2 video", "digital audio"};
  // The word list is in lower case, so both texts are lowered to match whatever their case.
  const auto lower_name = base::ascii_lower(name), lower_device = base::ascii_lower(device_id);
  return std::none_of(kCaptureWords.begin(), kCaptureWords.end(), [&](std::string_view w) {
    return lower_name.find(w) != std::string::npos || lower_device.find(w) != std::string::npos;
  });
}

float gain_to_db(double gain) {
  // Zero and below are caught first because the logarithm has no finite value there. A gain of 1
  // gives 0 dB, 0.5 about -6.02, and 0.000001 would give -120 but is raised to -100.
  return gain <= 0 ? kSilentDb : std::max(kSilentDb, static_cast<float>(20 * std::log10(gain)));
}

AudioChannelView audio_channel_view(Stage& stage, const Value& source, bool is_channel, std::uint32_t channel) {
  AudioChannelView v;
  v.name = std::string(name_of(source));
  v.kind = std::string(kind_of(source));
  const Value* mixers = member(source, "mixers");
  // Without a usable mask the source is on track 1 alone; a mask of 0 is usable and means no
  // track.
  const std::uint64_t mask = mixers != nullptr && mixers->is_number_unsigned() ? mixers->get<std::uint64_t>() : 1;
  for (std::uint8_t t = 1; t <= 6; ++t) {
    // Bit t - 1 stands for track t, so a mask of 5 gives tracks 1 and 3. Bits above the sixth are
    // ignored.
    if ((mask & (1ULL << (t - 1))) != 0) v.tracks.push_back(t);
  }
  v.is_channel = is_channel;
  v.channel = channel;
  // The document holds nanoseconds. The division cuts toward zero: 1500000 becomes 1 and -1500000
  // becomes -1.
  v.sync_ms = signed_integer(member(source, "sync")).value_or(0) / 1'000'000;
  const double volume = number_of(member(source, "volume")).value_or(1.0);
  v.volume_db = gain_to_db(volume);
  v.balance = static_cast<float>(number_of(member(source, "balance")).value_or(0.5));
  v.push_to_talk_delay_ms = delay_of(source, "push-to-talk-delay");
  v.push_to_mute_delay_ms = delay_of(source, "push-to-mute-delay");
  v.muted = bool_member(source, "muted") == std::optional<bool>(true);
  const Value* flags = member(source, "flags");
  v.mono = flags != nullptr && flags->is_number_unsigned() && (flags->get<std::uint64_t>() & kForceMono) != 0;
  // Two things can be lacking here, the borrow and the engine itself; either way in_engine stays
  // false and the rest of the strip is still filled.
  if (auto engine = stage.engine.read(); engine && **engine) {
    v.in_engine = (**engine)->source_entry_by_name(v.name).has_value();
  }
  v.push_to_talk = bool_member(source, "push-to-talk").value_or(false);
  v.push_to_mute = bool_member(source, "push-to-mute").value_or(false);
  const Value* settings = member(source, "settings");
  // What the source says of itself outranks the guess from its kind, name and channel.
  v.microphone = bool_member(source, "corvalith_mic")
                     .value_or(microphone_default(v.kind, v.name, settings ? text_or_empty(*settings, "device_id") : "",
                                                  is_channel, channel));
  // Having its own vertical volume or its own vertical mute is enough to break the link.
  v.vertical_linked = !present(source, "corvalith_vertical_volume") && !present(source, "corvalith_vertical_muted");
  // Sources outside the global channels keep both flags false.
  if (is_channel) std::tie(v.everywhere_main, v.everywhere_vertical) = channel_everywhere_flags(source);
  const auto monitoring = signed_integer(member(source, "monitoring_type")).value_or(0);
  v.monitoring = monitoring == 1 || monitoring == 2 ? static_cast<std::uint8_t>(monitoring) : 0;
  return v;
}

std::vector<AudioChannelView> canvas_audio_devices(Stage& stage, bool vertical) {
  std::vector<AudioChannelView> out;
  std::vector<std::pair<std::uint32_t, Value>> channels;
  {
    // The sources are copied so that the read borrow ends with this block and the strips are built
    // without holding the document.
    auto doc = stage.document.read();
    if (!doc) return out;
    for (std::uint32_t k = 0; k < kChannelSlots.size(); ++k) {
      // Slots count from 0 and channel numbers from 1. An empty slot is skipped but the numbering
      // isn't closed up, so the third slot is channel 3 even when the second is missing.
      if (const Value* s = member(**doc, kChannelSlots[k])) channels.emplace_back(k + 1, *s);
    }
  }
  for (const auto& [number, source] : channels) {
    auto view = audio_channel_view(stage, source, true, number);
    if (vertical ? view.everywhere_vertical : view.everywhere_main) out.push_back(std::move(view));
  }
  return out;
}

json::Value audio_state_to_json(const AudioChannelView& view) {
  // Indexed by the monitoring value. A view can be filled by hand, so a value above 2 is answered
  // as "off" instead of reading past the table.
  static constexpr std::string_view kMonitor[] = {"off", "only_me", "me_and_stream"};
  json::Value tracks = json::Value::array();
  for (const auto t : view.tracks) tracks.push_back(t);
  return json::Value{{"name", view.name},
                     {"muted", view.muted},
                     {"volume_db", view.volume_db},
                     {"balance", view.balance},
                     {"sync_ms", view.sync_ms},
                     {"monitor", std::string(kMonitor[view.monitoring <= 2 ? view.monitoring : 0])},
                     {"tracks", std::move(tracks)}};
}

}  // namespace corvalith::studio
