// The Studio's global shortcuts: the key table read from the Studio settings'
// "hotkeys" (action name to "|"-joined key texts), the queue the shortcut
// handler fills with presses, and the one task that runs them in order. A
// press sent before the Studio was rebuilt (its epoch behind the published
// one) is dropped. Of the actions only the show keys run in this version.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/system/global_shortcuts.hpp"
#include "base/async/notify.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::desktop {

struct StudioKeyPress {
  std::string action;
  std::uint64_t epoch = 0;
  bool pressed = true;
};

// Unbounded, first in first out; `push` never waits, from any thread.
class StudioKeyQueue {
 public:
  void push(StudioKeyPress press);
  // Nothing once closed and drained.
  async::Task<std::optional<StudioKeyPress>> next();
  void close();

 private:
  std::mutex mutex_;
  std::deque<StudioKeyPress> items_;
  bool closed_ = false;
  async::Notify wake_;
};

using StudioKeyTable = std::map<KeyChord, std::vector<std::string>>;

// Whether this version runs the action (the rest of the vocabulary isn't built).
[[nodiscard]] bool studio_key_action_built(std::string_view action);
// The chords of the built actions, each with its actions in name order; key
// texts the shortcut grammar doesn't read are left out.
[[nodiscard]] StudioKeyTable studio_key_table(const std::map<std::string, std::string>& hotkeys);

[[nodiscard]] async::Task<engine::EngineResult<void>> run_studio_key_action(
    engine::EngineRef engine, StudioKeyPress press, std::shared_ptr<const std::atomic<std::uint64_t>> published_epoch);

// Until the queue is closed; a failed action is logged and the next one runs.
async::Task<void> run_studio_key_queue(std::shared_ptr<StudioKeyQueue> queue,
                                       std::shared_ptr<const std::atomic<std::uint64_t>> published_epoch,
                                       engine::EngineRef engine);

// Every 2 s reads the Studio settings' "hotkeys" and hands a changed map to
// `apply` (the first read always); runs until aborted.
async::Task<void> run_studio_key_sync(engine::EngineRef engine,
                                      std::function<void(std::map<std::string, std::string>)> apply);

}  // namespace corvalith::desktop
