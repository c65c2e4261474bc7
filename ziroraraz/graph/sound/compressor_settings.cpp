/*
 * Holds a compressor filter's numbers within fixed limits and wraps them as a keyed or an unkeyed
 * effect, depending on whether a key source was given.
 */
#include "ziroraraz/graph/sound/compressor_settings.hpp"

#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {

AudioEffect read_compressor_settings(const json::Value& s, std::optional<SourceId> key) {
  audio_effect::CompressorSettings c;
  // A stored ratio of 50 becomes 32, and one of 0 becomes 1.
  c.ratio = clamp_to(setting_number(s, "ratio", 10), 1, 32);
  c.threshold_db = clamp_to(setting_number(s, "threshold", -18), -60, 0);
  c.attack_ms = clamp_to(setting_number(s, "attack_time", 6), 0, 500);
  c.release_ms = clamp_to(setting_number(s, "release_time", 60), 0, 1000);
  c.output_gain_db = clamp_to(setting_number(s, "output_gain", 0), -32, 32);
  if (key) return audio_effect::KeyedCompressor{*key, c};
  return audio_effect::Compressor{c};
}

}  // namespace corvalith::ziroraraz
