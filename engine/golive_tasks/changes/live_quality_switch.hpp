// Moving one sending destination onto a new quality while the Studio streams,
// without a gap: the encode the new quality needs is opened (or found running)
// beside the old one, its first key frame awaited, the destination's target
// resolved, and only then the old sender stopped, the quality saved and the
// destination started on the new encode's hub. A failure before the old sender
// stops leaves it on air; every failure retires the encode the switch opened.
#pragma once

#include <optional>
#include <string>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

struct LiveQualitySwitch {
  std::string id;
  golive::DestinationQuality requested;
  bool light = false;
  golive::VideoProfile output;  // the Studio's output settings
  QualitySwitch cells;          // its cancel and stop
};

// The caller holds `switch_lock` and `golive_lock` (whose guard it passes) and
// the switch's registration, which a committed switch releases. None: the new
// plan feeds the destination from no encode (it can't start), so there is
// nothing to move and the change is only to be saved.
[[nodiscard]] async::Task<EngineResult<std::optional<golive::GoLiveConfig>>> run_live_quality_switch(
    EngineRef engine, async::MutexGuard& guard, QualitySwitchRegistration& registration, LiveQualitySwitch s);

}  // namespace corvalith::engine
