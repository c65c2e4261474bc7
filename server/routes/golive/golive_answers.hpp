// The answer of every go-live change that saves the configuration: 200 with
// the saved configuration whole, or the change's error.
#pragma once

#include "engine/error.hpp"
#include "golive/golive_config.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

[[nodiscard]] Response saved_config_reply(engine::EngineResult<golive::GoLiveConfig> saved);

}  // namespace corvalith::server
