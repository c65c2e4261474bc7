/*
 * Turns one sound filter's id and JSON settings into an AudioEffect for the mixer's chain, or into
 * nothing when the filter has no effect to add. read_audio_filter picks the branch by exact id,
 * reads each number with its default and then clamps it, so a bad value never fails the whole
 * filter. The noise filters are the exception: a level or strength that means "off" drops them. A
 * compressor that names a sidechain source is also left out.
 */
#include "ziroraraz/graph/sound/audio_filter_settings.hpp"

#include <array>
#include <cmath>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/graph/settings_read.hpp"
#include "ziroraraz/graph/sound/compressor_settings.hpp"

namespace corvalith::ziroraraz {
namespace {

// This list only answers is_audio_filter_id. read_audio_filter has its own branches, so a new kind
// needs an entry in both places.
constexpr std::array<std::string_view, 12> kAudioIds = {
    "gain_filter",        "corvalith_vst",          "limiter_filter",         "expander_filter",
    "basic_eq_filter",    "noise_gate_filter",      "compressor_filter",      "corvalith_deepfilter",
    "noise_suppress_filter", "invert_polarity_filter", "upward_compressor_filter", "noise_suppress_filter_v2",
};

// Expects a finite v and a lo of at least 0, since NaN would slip past both comparisons and a
// negative cannot be cast. The clamp follows the rounding: 0.4 rounds to 0 and is then raised to a
// lo of 1.
std::uint32_t round_half_away_clamped(double v, double lo, double hi) {
  double r = std::floor(v + 0.5);
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return static_cast<std::uint32_t>(r);
}

// A number that must be negative and finite, when present as a number at all.
enum class LevelRead { Missing, Usable, Refused };
// Writes level only when it returns Usable; otherwise the caller's value stays as it was.
LevelRead suppress_level(const Value& s, double& level) {
  const auto* v = member(s, "suppress_level");
  if (v == nullptr || !v->is_number()) return LevelRead::Missing;
  // A JSON unsigned number is zero or more, so it can never be a negative level.
  if (v->is_number_unsigned()) return LevelRead::Refused;
  const double d = v->is_number_integer() ? static_cast<double>(v->get<std::int64_t>()) : v->get<double>();
  if (!std::isfinite(d) || d >= 0) return LevelRead::Refused;
  level = d;
  return LevelRead::Usable;
}

std::optional<AudioEffect> noise_suppress(std::string_view id, const Value& s) {
  enum class Way { Speex, Rnnoise, Nvidia };
  Way way = id == "noise_suppress_filter_v2" ? Way::Rnnoise : Way::Speex;
  if (const auto method = setting_text(s, "method")) {
    // A method text overrides the way chosen from the id, and an unknown text means Speex even for
    // the v2 id.
    way = *method == "nvafx" ? Way::Nvidia : *method == "rnnoise" ? Way::Rnnoise : Way::Speex;
  }
  double level = 0;
  switch (way) {
    case Way::Nvidia: {
      double intensity = 1.0;
      // A missing or non-numeric intensity counts as full, 1.0, which gives strength 40.
      if (const auto* v = member(s, "intensity"); v != nullptr && v->is_number()) intensity = v->get<double>();
      if (!std::isfinite(intensity) || intensity <= 0) return std::nullopt;
      // Intensity above 1 is cut first, so this way never exceeds 40: 0.5 gives 20, and 0.01 gives
      // 0.4, which ends at 1.
      return audio_effect::StrongNoiseRemoval{round_half_away_clamped(std::min(intensity, 1.0) * 40, 1, 100)};
    }
    case Way::Rnnoise:
      // The level itself is not used here, but a refused one, such as 0, still removes the effect.
      if (suppress_level(s, level) == LevelRead::Refused) return std::nullopt;
      return audio_effect::LightNoiseRemoval{100};
    case Way::Speex: {
      const auto read = suppress_level(s, level);
      if (read == LevelRead::Refused) return std::nullopt;
      // Maps 0 to 60 dB of suppression onto strength 0 to 100. A missing level gives 30 / 0.6 =
      // 50, -45 gives 75, and -100 is held at 60 dB, giving 100.
      const double db = read == LevelRead::Missing ? 30.0 : std::min(60.0, -level);
      return audio_effect::StrongNoiseRemoval{round_half_away_clamped(db / 0.6, 1, 100)};
    }
  }
  return std::nullopt;
}

}  // namespace

bool is_audio_filter_id(std::string_view id) {
  for (auto a : kAudioIds) {
    if (a == id) return true;
  }
  return false;
}

bool is_noise_filter_id(std::string_view id) {
  return id == "noise_suppress_filter" || id == "noise_suppress_filter_v2" || id == "corvalith_deepfilter";
}

std::optional<std::string> sidechain_source_of(const json::Value& settings) {
  const auto text = setting_text(settings, "sidechain_source");
  if (!text) return std::nullopt;
  const auto t = base::trim(*text);
  // The check runs on the trimmed text, so a name of spaces alone counts as no source.
  if (t.empty() || base::eq_ignore_ascii_case(t, "none")) return std::nullopt;
  return std::string(t);
}

std::optional<AudioEffect> read_audio_filter(std::string_view id, const json::Value& s) {
  using namespace audio_effect;
  if (id == "gain_filter") return Gain{clamp_to(setting_number(s, "db", 0), -30, 30)};
  if (id == "invert_polarity_filter") return InvertPolarity{};
  if (id == "limiter_filter") {
    return Limiter{clamp_to(setting_number(s, "threshold", -6), -60, 0),
                   clamp_to(setting_number(s, "release_time", 60), 0, 1000)};
  }
  if (id == "basic_eq_filter") {
    return Equalizer{clamp_to(setting_number(s, "low", 0), -20, 20), clamp_to(setting_number(s, "mid", 0), -20, 20),
                     clamp_to(setting_number(s, "high", 0), -20, 20)};
  }
  if (id == "noise_gate_filter") {
    return NoiseGate{clamp_to(setting_number(s, "open_threshold", -26), -96, 0),
                     clamp_to(setting_number(s, "close_threshold", -32), -96, 0),
                     clamp_to(setting_number(s, "attack_time", 25), 0, 10000),
                     clamp_to(setting_number(s, "hold_time", 200), 0, 10000),
                     clamp_to(setting_number(s, "release_time", 150), 0, 10000)};
  }
  if (id == "expander_filter") {
    // The preset only changes the defaults of ratio and release time; explicit settings still win.
    // A missing preset compares unequal, which selects the plain expander.
    const bool gate = setting_text(s, "presets") == std::optional<std::string>("gate");
    Expander e;
    e.ratio = clamp_to(setting_number(s, "ratio", gate ? 10 : 2), 1, 20);
    e.threshold_db = clamp_to(setting_number(s, "threshold", -40), -60, 0);
    e.attack_ms = clamp_to(setting_number(s, "attack_time", 10), 0, 100);
    e.release_ms = clamp_to(setting_number(s, "release_time", gate ? 125 : 50), 0, 1000);
    e.output_gain_db = clamp_to(setting_number(s, "output_gain", 0), -32, 32);
    const auto detector = setting_text(s, "detector");
    // Only "peak", in any case, selects the peak detector; a missing or other text keeps RMS.
    e.rms = !(detector && detector->size() == 4 && base::eq_ignore_ascii_case(*detector, "peak"));
    return e;
  }
  if (id == "upward_compressor_filter") {
    UpwardCompressor e;
    e.ratio = clamp_to(setting_number(s, "ratio", 0.5F), 0, 1);
    e.threshold_db = clamp_to(setting_number(s, "threshold", -20), -60, 0);
    e.attack_ms = clamp_to(setting_number(s, "attack_time", 10), 0, 100);
    e.release_ms = clamp_to(setting_number(s, "release_time", 50), 0, 1000);
    e.output_gain_db = clamp_to(setting_number(s, "output_gain", 0), -32, 32);
    e.knee_db = clamp_to(setting_number(s, "knee_width", 10), 0, 20);
    return e;
  }
  if (id == "compressor_filter") {
    // Compressor has no place for a key source, so a named one yields nothing here instead of a
    // compressor without ducking.
    if (sidechain_source_of(s)) return std::nullopt;
    return read_compressor_settings(s, std::nullopt);
  }
  if (id == "corvalith_deepfilter") {
    const auto strength = setting_unsigned(s, "strength");
    // A fraction such as 50.0 or a negative number is not unsigned and takes 40. Only a written 0
    // switches the filter off.
    const std::uint64_t v = strength ? *strength : 40;
    if (v == 0) return std::nullopt;
    // The cut to 100 is made in 64 bits, before the cast, so a huge strength cannot wrap to a
    // small one.
    return StrongNoiseRemoval{static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 100))};
  }
  if (id == "noise_suppress_filter" || id == "noise_suppress_filter_v2") return noise_suppress(id, s);
  return std::nullopt;
}

}  // namespace corvalith::ziroraraz
