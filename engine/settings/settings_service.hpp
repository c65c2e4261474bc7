// The engine's settings state (SettingsState) behind a read-write lock held
// only to copy or swap. A read-change-write takes the engine's state lock
// (lock_engine_state) around its steps and saves before it sets.
//
//   EngineSettings now = engine.settings().app();
//   bool live = engine.settings().read([](const SettingsState& s) { return s.live.contains(p); });
#pragma once

#include <shared_mutex>
#include <utility>

#include "engine/locked_value.hpp"
#include "engine/settings_state.hpp"

namespace corvalith::engine {

class Engine;

class SettingsService {
 public:
  explicit SettingsService(SettingsState initial) : state_(std::move(initial)) {}

  [[nodiscard]] SettingsState snapshot() const { return state_.get(); }
  [[nodiscard]] EngineSettings app() const;
  void set_app(EngineSettings app);

  // `f` copies what it needs under the read lock.
  template <class F>
  auto read(F&& f) const {
    return state_.read(std::forward<F>(f));
  }
  // `f` changes the state in place under the write lock; it must not wait.
  template <class F>
  auto update(F&& f) {
    return state_.update(std::forward<F>(f));
  }

 private:
  LockedValue<SettingsState, std::shared_mutex> state_;
};

// A copy of the application settings, taken under the read lock.
[[nodiscard]] EngineSettings app_settings(const Engine& engine);

}  // namespace corvalith::engine
