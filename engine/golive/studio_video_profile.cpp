/*
 * Derives the video profile from the Studio's settings, and leaves the kept one untouched while
 * the Studio's outputs are on.
 */
#include "engine/golive/studio_video_profile.hpp"

#include "engine/golive/encode_plan_input.hpp"

namespace corvalith::engine {

void store_studio_video_profile(GoLiveState& golive, const studio::StudioSettings& settings) {
  if (!golive.studio_outputs_on.load()) golive.video_profile.set(video_profile_from_settings(settings));
}

}  // namespace corvalith::engine
