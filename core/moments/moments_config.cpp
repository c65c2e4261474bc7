/*
 * Binds the MomentsConfig fields to their JSON names, checks a config against its limits and words
 * the result. validate_moments_config returns a code for the first problem it meets, and to_text
 * turns that code into a sentence opening with a JSON field name. The limits stand both in the
 * checks and in the sentences, so a change to one needs the other.
 */
#include "core/moments/moments_config.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(MomentsConfig, "MomentsConfig", json::kAllDefault,
                           json::field("big_tip", &MomentsConfig::big_tip),
                           json::field("big_gift_value", &MomentsConfig::big_gift_value),
                           json::field("big_sub_gift", &MomentsConfig::big_sub_gift),
                           json::field("raid_viewers", &MomentsConfig::raid_viewers),
                           json::field("first_chatters", &MomentsConfig::first_chatters),
                           json::field("sound", &MomentsConfig::sound), json::field("volume", &MomentsConfig::volume),
                           json::field("markers", &MomentsConfig::markers),
                           json::field("spike_factor", &MomentsConfig::spike_factor),
                           json::field("spike_min", &MomentsConfig::spike_min),
                           json::field("twitch_markers", &MomentsConfig::twitch_markers),
                           json::field("youtube_chapters", &MomentsConfig::youtube_chapters))

std::string_view to_text(MomentsProblem problem) noexcept {
  switch (problem) {
    case MomentsProblem::BigTip: return "big_tip: 0 to 100,000,000.";
    case MomentsProblem::TooBig: return "big_gift_value: that number is too big.";
    case MomentsProblem::Sound: return "sound: use chime, coin, bell or none.";
    case MomentsProblem::Volume: return "volume: 0 to 100.";
    case MomentsProblem::SpikeFactor: return "spike_factor: 2 to 10 times the usual speed.";
    case MomentsProblem::SpikeMin: return "spike_min: 5 to 500 messages.";
  }
  // Reached only by a value outside the enumeration, as each enumerator returns its own text.
  return {};
}

// Checks run in a fixed order and stop at the first failure: a big_tip of -1 together with a
// volume of 200 reports BigTip alone.
std::optional<MomentsProblem> validate_moments_config(const MomentsConfig& c) {
  // A negative threshold is refused too: it would make every tip a big one.
  if (c.big_tip < 0 || c.big_tip > 100'000'000) return MomentsProblem::BigTip;
  if (c.big_gift_value > 100'000'000 || c.big_sub_gift > 1000 || c.raid_viewers > 1'000'000) {
    return MomentsProblem::TooBig;
  }
  // The match is exact, so "Chime" and an empty string are both refused; silence has to be written
  // as "none".
  if (c.sound != "chime" && c.sound != "coin" && c.sound != "bell" && c.sound != "none") {
    return MomentsProblem::Sound;
  }
  if (c.volume > 100) return MomentsProblem::Volume;
  // Both ends are allowed here and in the next check: factors 2 and 10 pass while 1 and 11 fail,
  // and minimums of 5 and 500 pass while 4 and 501 fail.
  if (c.spike_factor < 2 || c.spike_factor > 10) return MomentsProblem::SpikeFactor;
  if (c.spike_min < 5 || c.spike_min > 500) return MomentsProblem::SpikeMin;
  return std::nullopt;
}

}  // namespace corvalith::core
