// Tests only: an Engine over a freshly migrated database in a temporary folder,
// built directly (no start-up steps, no tasks), with a small runtime to await
// its operations on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>

#include "base/async/runtime.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "store/db/database.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db) << store::to_text(db.error());
    engine_ = std::make_shared<Engine>(EngineParts{runtime_.executor(),
                                                   std::make_shared<store::Database>(std::move(*db)), dir_.path(),
                                                   env_, std::make_shared<store::MemorySecrets>(),
                                                   SettingsState{}, clock_});
  }

  template <class T>
  T run(async::Task<T> task) {
    auto out = async::block_on(runtime_.executor(), std::move(task));
    if (!out) ADD_FAILURE() << out.error().message;
    return std::move(*out);
  }
  void run(async::Task<void> task) {
    if (auto error = async::block_on(runtime_.executor(), std::move(task))) ADD_FAILURE() << error->message;
  }

  void sql(std::string_view statements) {
    auto r = engine_->store().with_write_transaction([&](store::Connection& c) { return c.execute_batch(statements); });
    ASSERT_TRUE(r) << store::to_text(r.error());
  }

  // Destroyed in reverse: the engine, then the runtime with any task still
  // running, and the folder last.
  store::testing::TempFolder dir_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 2}};
  std::shared_ptr<Clock> clock_;  // the system's unless a test sets one before SetUp
  EnvConfig env_;                 // none of the outside services unless a test sets them before SetUp
  EngineRef engine_;
};

}  // namespace corvalith::engine::testing
