// An OBS request's result as the engine's: a failure becomes the error record
// the user reads.
#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "engine/error.hpp"
#include "engine/obs_error_record.hpp"
#include "obs/control/obs_requests.hpp"

namespace corvalith::show {

template <class T>
engine::EngineResult<T> from_obs(obs::ObsResult<T> r) {
  if (!r) return std::unexpected(engine::obs_engine_error(std::move(r.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

}  // namespace corvalith::show
