// A test alert: a sample audience event fed into the normal event road, so
// that rules, designs, the alert queue and the overlays act on it as on a real
// one. The tray's "Test an alert" sends a follow.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// Without a platform, the first of Twitch, YouTube and Kick that has a sample
// of the kind; "invalid" when none has.
[[nodiscard]] async::Task<EngineResult<void>> send_test_alert(EngineRef engine, std::string kind,
                                                              std::optional<core::Platform> platform);

}  // namespace corvalith::engine
