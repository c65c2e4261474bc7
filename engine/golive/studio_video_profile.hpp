// Go-live plans from the Studio's video profile; what the settings say is
// taken only while the Studio's own stream is off, since a running stream
// keeps the encode it was started with.
#pragma once

#include "engine/golive/golive_state.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

void store_studio_video_profile(GoLiveState& golive, const studio::StudioSettings& settings);

}  // namespace corvalith::engine
