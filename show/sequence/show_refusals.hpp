// The show's refusals that more than one operation gives.
#pragma once

#include "engine/error.hpp"

namespace corvalith::show {

// 404 "no_countdown": nothing to skip, cut or cancel.
[[nodiscard]] inline engine::EngineError no_countdown() {
  return {engine::EngineError::NotFoundRecord{"no_countdown", "There's no countdown running.", "Start the show first."}};
}

}  // namespace corvalith::show
