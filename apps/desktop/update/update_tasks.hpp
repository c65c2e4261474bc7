// The desktop's three update tasks, each woken by the page's requests through
// the engine's update state: the check loop (15 s after start, then every six
// hours, fifteen minutes after a failed check, at once on request), the
// install worker (checks again, downloads with progress, verifies and stages
// the release, unless a stream or recording started meanwhile) and the restart
// worker (verifies the staged release again, unpacks it beside the installed
// one, switches the "current" link and restarts into it).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/update/update_check.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/updates/update_state.hpp"

namespace corvalith::desktop {

struct StagedUpdate {
  UpdateOffer offer;
  std::vector<std::uint8_t> bytes;
};

// At most one staged release, filled by the install worker, emptied by the restart worker.
class UpdateStagingSlot {
 public:
  void put(StagedUpdate staged) {
    std::lock_guard lock(mutex_);
    staged_ = std::move(staged);
  }
  [[nodiscard]] std::optional<StagedUpdate> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(staged_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<StagedUpdate> staged_;
};

struct UpdateTiming {
  std::chrono::milliseconds first_check{15'000};
  std::chrono::milliseconds check_every{21'600'000};
  std::chrono::milliseconds after_failure{900'000};
  std::chrono::milliseconds progress_every{200};
};

// The page's record of an updater failure.
[[nodiscard]] engine::UpdateErrorBody update_error_body(const UpdateFailure& failure);
[[nodiscard]] engine::AvailableUpdate available_update(const UpdateOffer& offer, const UpdateConfig& config);

[[nodiscard]] async::Task<void> run_update_check_loop(engine::EngineRef engine, UpdateConfig config,
                                                      UpdateTiming timing = {});
[[nodiscard]] async::Task<void> run_update_install_worker(engine::EngineRef engine, UpdateConfig config,
                                                          std::shared_ptr<UpdateStagingSlot> slot,
                                                          UpdateTiming timing = {});

// `restart` gets the program to start once the link is switched; it ends the
// run (the quit sequence runs first) and does not come back.
struct UpdateRestart {
  std::filesystem::path install_dir;  // the running program's folder
  std::string program_name = "corvalith";
  std::function<void(std::filesystem::path program)> restart;
};
[[nodiscard]] async::Task<void> run_update_restart_worker(engine::EngineRef engine, UpdateConfig config,
                                                          std::shared_ptr<UpdateStagingSlot> slot,
                                                          UpdateRestart restart);

}  // namespace corvalith::desktop
