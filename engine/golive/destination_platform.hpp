// The platform a destination of a platform's kind streams to; a custom server
// has none.
#pragma once

#include <optional>

#include "core/model/platform.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

[[nodiscard]] std::optional<core::Platform> destination_platform(golive::DestinationKind kind);

}  // namespace corvalith::engine
