#include "engine/settings/settings_service.hpp"

#include "engine/engine.hpp"

namespace corvalith::engine {

EngineSettings SettingsService::app() const {
  return state_.read([](const SettingsState& s) { return s.app; });
}

void SettingsService::set_app(EngineSettings app) {
  // The old settings are freed after the lock.
  state_.update([&](SettingsState& s) { std::swap(s.app, app); });
}

EngineSettings app_settings(const Engine& engine) { return engine.settings().app(); }

}  // namespace corvalith::engine
