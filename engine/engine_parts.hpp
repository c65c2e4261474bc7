// What an Engine is built from: the runtime it runs on, the open database, the
// data folder, the environment configuration, the secret store, the loaded
// settings and the clock. Engine start-up fills it; tests build one over a fresh database.
#pragma once

#include <filesystem>
#include <memory>

#include "base/async/task.hpp"
#include "engine/settings_state.hpp"
#include "engine/env_config.hpp"

namespace corvalith::store {
class Database;
class SecretStore;
}  // namespace corvalith::store

namespace corvalith::engine {

class Clock;

struct EngineParts {
  async::Executor executor;
  std::shared_ptr<store::Database> db;
  std::filesystem::path data_folder;
  EnvConfig env;
  std::shared_ptr<store::SecretStore> secrets;
  SettingsState settings;
  std::shared_ptr<Clock> clock;  // the system's clock when none
};

}  // namespace corvalith::engine
