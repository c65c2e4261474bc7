// Judging a scene's microphones from what the Studio reports: which inputs
// are microphones that reach the stream, several meter readings taken a
// little apart merged into one, and one level row per microphone. Pure: they
// never fail, whatever the JSON holds.
#pragma once

#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::core {

// `names` are the show's own microphones: they count whatever their kind.
[[nodiscard]] bool is_live_mic(const json::Value& input, const std::vector<std::string>& names);
[[nodiscard]] std::vector<std::string> live_mic_names(const json::Value& inputs, const std::vector<std::string>& names);

// Oldest first. Level lists keep each position's highest number; "gated" when
// any reading says so, "speech" only when two do (one blip is no voice).
[[nodiscard]] json::Value merge_level_samples(const std::vector<json::Value>& samples);

struct MicLevel {
  std::string name;
  float peak = 0;
  float magnitude = 0;
  float input_peak = 0;
  float volume_db = 0;
  bool muted = false;
  bool gated = false;
  bool speech = false;
  bool configured = false;  // one of the given names
  bool operator==(const MicLevel&) const = default;
};

// In input order; an input without a level reading has no row.
[[nodiscard]] std::vector<MicLevel> mic_level_rows(const json::Value& inputs, const json::Value& sample,
                                                   const std::vector<std::string>& names);

// Someone is talking: a listed source's "peak" list in a levels answer holds
// a level above -40 (a source missing from the answer is quiet).
inline constexpr double kTalkingPeakDb = -40.0;
[[nodiscard]] bool mic_is_talking(const json::Value& levels, const std::vector<std::string>& names);

}  // namespace corvalith::core
