// The Studio's global shortcuts: the key table read from the Studio settings'
// "hotkeys" (action name to "|"-joined key texts), what the shortcut handler
// sends for a press or release (a push key held through two chords is one
// hold; a release after a Studio rebuild is swallowed), the queue it fills,
// and the one task that runs the actions in order. A message sent before the
// Studio was rebuilt (its epoch behind the published one) is dropped.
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
#include "studio/lifecycle/held_shortcuts.hpp"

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

struct StudioKeyBindings {
  StudioKeyTable table;              // each chord with its actions in name order
  std::vector<std::string> unusable;  // the key texts the shortcut grammar doesn't read, as typed
};

[[nodiscard]] StudioKeyBindings studio_key_table(const std::map<std::string, std::string>& hotkeys);

// Each chord of the table registered: the table keeps the chords taken, and
// the key texts that couldn't be used (unreadable, or held by another program)
// come back in `unusable`, unreadable ones first.
[[nodiscard]] StudioKeyBindings register_studio_keys(GlobalShortcuts& shortcuts, StudioKeyBindings bindings);

// The handler's step for a chord bound to Studio actions: presses of every
// action, releases of the push keys only, a push key sent once however many
// chords hold it down.
void send_studio_shortcut(studio::StudioShortcutState& state, StudioKeyQueue& queue,
                          const std::vector<std::string>& actions, const std::string& key_text, bool pressed);
// Before the shortcuts are let go or taken anew: "release_holds" for the
// push-to-hold keys, a release for each push-to-talk or push-to-mute key held.
void release_all_held(studio::StudioShortcutState& state, StudioKeyQueue& queue);

// Until the queue is closed; a failed action is logged and the next one runs.
async::Task<void> run_studio_key_queue(std::shared_ptr<StudioKeyQueue> queue,
                                       std::shared_ptr<const std::atomic<std::uint64_t>> published_epoch,
                                       engine::EngineRef engine);

// Every 2 s reads the Studio settings' "hotkeys" and hands a changed map to
// `apply` (the first read always); runs until aborted.
async::Task<void> run_studio_key_sync(engine::EngineRef engine,
                                      std::function<void(std::map<std::string, std::string>)> apply);

}  // namespace corvalith::desktop
