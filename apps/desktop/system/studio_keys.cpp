/*
 * Turns the Studio's hotkey settings into registered chords, and the chords' key events into
 * queued actions that one task runs in turn. Key texts become a table, registering trims it to the
 * chords that were taken, and each key event passes through the hold state on its way into the
 * queue. Holds and epoch are read under one lock, so a message carries the epoch of the Studio it
 * was sent for; the runner drops it when the published epoch is a different one. Closing the queue
 * ends the runner once what was already queued is used up.
 */
#include "apps/desktop/system/studio_keys.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "apps/desktop/system/push_hold_keys.hpp"
#include "apps/desktop/system/studio_key_actions.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith::studio_keys"};

}  // namespace

void StudioKeyQueue::push(StudioKeyPress press) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    items_.push_back(std::move(press));
  }
  // Raised after the lock is let go, so a reader that wakes at once doesn't run into the mutex
  // still held here.
  wake_.raise();
}

void StudioKeyQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  wake_.raise();
}

async::Task<std::optional<StudioKeyPress>> StudioKeyQueue::next() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      // Items are looked at before the closed flag: presses queued before close() are still handed
      // out, and only an empty, closed queue gives nullopt.
      if (!items_.empty()) {
        auto press = std::move(items_.front());
        items_.pop_front();
        co_return press;
      }
      if (closed_) co_return std::nullopt;
    }
    // The lock's block has ended by here: a std::mutex must be unlocked by the thread that locked
    // it, and a coroutine may resume on another. After a wake the loop looks again, so a wake that
    // finds nothing just waits once more.
    co_await wake_.wait();
  }
}

StudioKeyBindings studio_key_table(const std::map<std::string, std::string>& hotkeys) {
  StudioKeyBindings out;
  for (const auto& [action, keys] : hotkeys) {
    // Every piece counts, empty ones too: "F9|" has a piece that names no key.
    std::string_view rest = keys;
    for (;;) {
      const auto bar = rest.find('|');
      const auto text = rest.substr(0, bar);
      if (const auto chord = parse_accelerator(text)) {
        auto& actions = out.table[*chord];
        // "Ctrl+R|Ctrl+R" names one chord twice; the action is listed once, so a press doesn't
        // send it twice.
        if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
      } else {
        out.unusable.emplace_back(text);
      }
      if (bar == std::string_view::npos) break;
      rest = rest.substr(bar + 1);
    }
  }
  return out;
}

void send_studio_shortcut(studio::StudioShortcutState& state, StudioKeyQueue& queue,
                          const std::vector<std::string>& actions, const std::string& key_text, bool pressed) {
  for (const auto& action : actions) {
    base::log_debug(kLog, "a Studio shortcut action={} pressed={}", action, pressed);
    const bool push = is_push_type_action(action);
    if (!pressed && !push) continue;
    // Reading the epoch, changing the hold and pushing are one step under this lock, so the
    // queue's order matches the order of the hold changes.
    const std::lock_guard guard(state.lock);
    const auto epoch = state.stamp_counter;
    if (!push) {
      queue.push({action, epoch, true});
      continue;
    }
    if (pressed) {
      state.force_released.erase({action, key_text});
      auto& keys = state.held[action];
      const bool first = keys.empty();
      keys.insert(key_text);
      // Key repeat, or a second chord holding the same action, sends nothing.
      if (first) queue.push({action, epoch, true});
      continue;
    }
    // A key-up of a hold that a Studio rebuild already ended.
    if (state.force_released.erase({action, key_text}) > 0) continue;
    // A release with no hold on record skips this block and is still sent.
    if (auto held = state.held.find(action); held != state.held.end()) {
      held->second.erase(key_text);
      if (!held->second.empty()) continue;
      state.held.erase(held);
    }
    queue.push({action, epoch, false});
  }
}

void release_all_held(studio::StudioShortcutState& state, StudioKeyQueue& queue) {
  const std::lock_guard guard(state.lock);
  const auto epoch = state.stamp_counter;
  queue.push({std::string(kReleaseHolds), epoch, false});
  // The holds are emptied without a note in force_released, so the real key-up that comes later is
  // sent as one more release.
  auto held = std::exchange(state.held, {});
  for (const auto& [action, keys] : held) {
    if (!parse_push_hold_key(action)) queue.push({action, epoch, false});
  }
}

async::Task<void> run_studio_key_queue(std::shared_ptr<StudioKeyQueue> queue,
                                       std::shared_ptr<const std::atomic<std::uint64_t>> published_epoch,
                                       engine::EngineRef engine) {
  while (auto press = co_await queue->next()) {
    // Sent for a Studio that has been rebuilt since.
    if (press->epoch != published_epoch->load(std::memory_order_acquire)) continue;
    // Copied because the press's own string is moved into the action below, and the warning still
    // needs the name.
    const std::string action = press->action;
    auto running =
        run_studio_key_action({engine, published_epoch}, std::move(press->action), press->pressed, press->epoch);
    auto done = co_await std::move(running);
    if (!done) base::log_warn(kLog, "a Studio shortcut didn't work action={} error={}", action, engine::to_text(done.error()));
  }
}

StudioKeyBindings register_studio_keys(GlobalShortcuts& shortcuts, StudioKeyBindings bindings) {
  auto& table = bindings.table;
  for (auto entry = table.begin(); entry != table.end();) {
    if (auto r = shortcuts.register_chord(entry->first); !r) {
      base::log_warn(kLog, "a Studio shortcut couldn't be registered keys={} error={}", chord_text(entry->first),
                     r.error().message);
      bindings.unusable.push_back(chord_text(entry->first));
      // erase gives the next entry, so only the other branch steps forward.
      entry = table.erase(entry);
    } else {
      base::log_info(kLog, "a Studio shortcut is set keys={} actions={}", chord_text(entry->first),
                     fmt::join(entry->second, ","));
      ++entry;
    }
  }
  return bindings;
}

async::Task<void> run_studio_key_sync(engine::EngineRef engine,
                                      std::function<void(std::map<std::string, std::string>)> apply) {
  // Empty until the first successful read, so even a map with no hotkeys differs from it and is
  // applied.
  std::optional<std::map<std::string, std::string>> applied;
  for (;;) {
    if (auto host = engine::studio_host_if_present(*engine)) {
      // Settings that can't be read now keep the keys as they are.
      auto settings = co_await host->settings();
      if (settings && settings->hotkeys != applied) {
        applied = settings->hotkeys;
        apply(*applied);
      }
    }
    co_await async::sleep_for(std::chrono::seconds(2));
  }
}

}  // namespace corvalith::desktop
