// The panels of the sound filters: gain, limiter, expander and gate, three-band
// equaliser, noise gate, compressor with ducking, upward compressor, noise
// suppression and the strong noise removal.
#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

namespace {

// A decibel slider stored as a fractional number. The key is the name of the setting in the
// filter, the label is what the user reads.
KindOption level(std::string_view key, std::string_view label, double min, double max, double step) {
  return with_suffix(as_slider(number_option(key, label, "float", min, max, step)), " dB");
}

// The key is fixed, so a panel can hold one ratio. The suffix makes a value of 4 read as "4:1".
KindOption ratio(double min, double max, double step) {
  return with_suffix(as_slider(number_option("ratio", "Ratio", "float", min, max, step)), ":1");
}

// Whole milliseconds in steps of 1, typed in as a number and not shown as a slider.
KindOption ms(std::string_view key, std::string_view label, double min, double max) {
  return with_suffix(number_option(key, label, "int", min, max, 1), " ms");
}

// The preset and detector lists pair a label with the stored text, and the stored spelling
// matters: "RMS" in capitals but "peak" in small letters.
KindOptions expander() {
  return {list_option("presets", "Preset", {{"Expander", "expander"}, {"Gate", "gate"}}),
          ratio(1, 20, 0.1),
          level("threshold", "Threshold", -60, 0, 0.1),
          ms("attack_time", "Attack", 1, 100),
          ms("release_time", "Release", 1, 1000),
          level("output_gain", "Volume after", -32, 32, 0.1),
          list_option("detector", "Detection", {{"RMS", "RMS"}, {"Peak", "peak"}})};
}

// The attack reaches 500 ms here, against 100 ms in the expander and the upward compressor, so the
// panels can't share one row. The ducking list holds only "None" at this point.
KindOptions compressor() {
  return {ratio(1, 32, 0.5),
          level("threshold", "Threshold", -60, 0, 0.1),
          ms("attack_time", "Attack", 1, 500),
          ms("release_time", "Release", 1, 1000),
          level("output_gain", "Volume after", -32, 32, 0.1),
          with_help(list_option("sidechain_source", "Duck under", {{"None", "none"}}),
                    "Lower this sound while another source plays, like your mic.")};
}

// The ratio runs from 0 to 1 in steps of 0.01, while the other two dynamics panels start at 1 and
// go up.
KindOptions upward_compressor() {
  return {ratio(0, 1, 0.01),
          level("threshold", "Threshold", -60, 0, 0.1),
          ms("attack_time", "Attack", 1, 100),
          ms("release_time", "Release", 1, 1000),
          level("output_gain", "Volume after", -32, 32, 0.1),
          level("knee_width", "Knee width", 0, 20, 0.5)};
}

}  // namespace

// Kinds are compared exactly, case included. An empty optional means the kind has no panel here,
// which differs from a panel without options.
std::optional<KindOptions> audio_filter_options(std::string_view kind) {
  if (kind == "gain_filter") return KindOptions{level("db", "Gain", -30, 30, 0.1)};
  if (kind == "limiter_filter") {
    return KindOptions{level("threshold", "Threshold", -60, 0, 0.1), ms("release_time", "Release", 1, 1000)};
  }
  if (kind == "expander_filter") return expander();
  if (kind == "basic_eq_filter") {
    return KindOptions{level("low", "Low", -20, 20, 0.1), level("mid", "Mid", -20, 20, 0.1),
                       level("high", "High", -20, 20, 0.1)};
  }
  // Both thresholds reach down to -96 dB and the times may be 0, unlike the compressors, whose
  // times start at 1 ms.
  if (kind == "noise_gate_filter") {
    return KindOptions{level("close_threshold", "Close below", -96, 0, 0.1),
                       level("open_threshold", "Open above", -96, 0, 0.1), ms("attack_time", "Attack", 0, 10000),
                       ms("hold_time", "Hold", 0, 10000), ms("release_time", "Release", 0, 10000)};
  }
  if (kind == "compressor_filter") return compressor();
  if (kind == "upward_compressor_filter") return upward_compressor();
  // Both versions of the filter share one panel. The level is a whole number from -60 to 0, so a
  // stronger effect is a lower value.
  if (kind == "noise_suppress_filter" || kind == "noise_suppress_filter_v2") {
    return KindOptions{with_suffix(as_slider(number_option("suppress_level", "How much", "int", -60, 0, 1)), " dB")};
  }
  // The strength is a bare number from 1 to 100 without a unit, and 0 can't be chosen.
  if (kind == "corvalith_deepfilter") {
    return KindOptions{as_slider(number_option("strength", "Strength", "int", 1, 100, 1))};
  }
  return std::nullopt;
}

}  // namespace corvalith::studio
