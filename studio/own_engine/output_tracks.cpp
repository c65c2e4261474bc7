/*
 * Turns track numbers counted from 1 into the engine's mixes counted from 0, in the order given.
 */
#include "studio/own_engine/output_tracks.hpp"

#include <vector>

namespace corvalith::studio {

void apply_sound_tracks(ziroraraz::OutputRequest& request, std::span<const std::uint8_t> tracks,
                        std::span<const std::string> track_names, bool file) {
  std::vector<std::uint64_t> mixes;
  for (const auto t : tracks) {
    if (t >= 1 && t <= 6) mixes.push_back(t - 1U);
  }
  request.main_track = mixes.empty() ? 0 : mixes.front();
  // The first mix is already the main one, so the copy starts after it; an empty list has nothing
  // to skip.
  request.extra_tracks.assign(mixes.begin() + (mixes.empty() ? 0 : 1), mixes.end());
  request.track_names.clear();
  if (!file) return;
  for (const auto mix : mixes) request.track_names.push_back(mix < track_names.size() ? track_names[mix] : "");
}

}  // namespace corvalith::studio
