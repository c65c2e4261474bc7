// Tests only: a Studio host that holds the settings it was given, off air, and
// can refuse them; the automatic configuration's tests read what it holds.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/value.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine::testing {

class SettingsHost : public studio::StudioHost {
 public:
  studio::StudioSettings held = studio::studio_settings_default();
  std::optional<std::string> refusal;
  int applied = 0;
  // The next read of the settings takes this long.
  std::chrono::milliseconds slow_read{0};

  std::string debug_form() const override { return "SettingsHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioSettings> settings() override {
    if (const auto wait = std::exchange(slow_read, std::chrono::milliseconds(0)); wait.count() > 0) {
      co_await async::sleep_for(wait);
    }
    co_return held;
  }
  studio::HostTask<json::Value> stats() override { co_return json::Value::object(); }
  studio::HostTask<json::Value> apply_settings(studio::StudioSettings s) override {
    ++applied;
    if (refusal) co_return std::unexpected(*refusal);
    held = std::move(s);
    co_return json::Value();
  }
};

}  // namespace corvalith::engine::testing
