// Whether the Studio's main stream output runs cleanly, as its group status
// tells: an answer that isn't null and carries no "error" other than null (an
// answer that isn't an object carries none). A failed read counts as not
// streaming.
#pragma once

#include "base/json/value.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

[[nodiscard]] bool main_output_streams(const studio::HostResult<json::Value>& status);

}  // namespace corvalith::engine
