// The one place where a failure of an external OBS becomes the error a user
// reads: always 422, with a code that says what to do about it.
#pragma once

#include "engine/error.hpp"
#include "obs/client/obs_error.hpp"

namespace corvalith::engine {

[[nodiscard]] ErrorRecord describe_obs_error(obs::ObsError error);
// The same, as an engine error.
[[nodiscard]] EngineError obs_engine_error(obs::ObsError error);

}  // namespace corvalith::engine
