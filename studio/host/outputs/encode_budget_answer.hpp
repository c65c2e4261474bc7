// Whether this computer can encode what a set of Studio settings asks for: the
// stream's encodes and what the recording and the replay buffer add, in megapixels
// a second, against a budget drawn from the encoder kind, the processor count and
// the operating system, with the verdict "ok", "limit", "over" or "unknown" and
// whether the recording can ride on the stream's encode.
//
//   auto settings = read_what_if_settings(value);       // or the Studio's own
//   json::Value answer = encode_budget_answer(facts, *settings, enhanced, light, this_machine());
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/host/outputs/output_facts.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

// What the budget needs of the machine.
struct MachineFacts {
  std::string os;                   // "windows", "linux", "macos" or another name
  std::uint32_t cores = 1;          // logical processors, at least 1
  std::optional<std::uint32_t> eng;  // media encode engines, when the platform tells
};

// This computer: the platform it was built for and the processors it reports.
[[nodiscard]] MachineFacts this_machine();

// A software (processor) encoder, by its id.
[[nodiscard]] bool encoder_class(std::string_view encoder_id);

// Why the recording can't ride on the stream's encode under these stream and
// recording encoder settings; none when one encode serves both. The picture runs at
// `picture_fps` when given (a running canvas), else at the settings' rate.
[[nodiscard]] std::optional<std::string> recording_apart_for(const StudioSettings& settings,
                                                             const EncoderSettings& stream,
                                                             const EncoderSettings& recording, bool split_visibility,
                                                             bool twitch_enhanced = false,
                                                             bool twitch_vod_track = false,
                                                             std::optional<std::uint32_t> picture_fps = std::nullopt);

// A settings document to weigh in place of the Studio's own: an object, read
// member by member over the defaults. Fails with "settings: " and the reader's text.
[[nodiscard]] std::expected<StudioSettings, std::string> read_what_if_settings(const json::Value& value);

// The answer object: "replay", "budget_mpx", "stream_mpx", "record_mpx", "shared",
// "why_not_shared" and "level".
[[nodiscard]] json::Value encode_budget_answer(const EncodeBudgetFacts& facts, const StudioSettings& settings,
                                               bool enhanced, bool light, const MachineFacts& machine);

}  // namespace corvalith::studio
