// Tests only: the two producers a rig drives, set up for a test: a Studio
// whose commands run on a real scene collection through the interpreter the
// window's thread uses, and the engine's OBS settings pointed at a local fake.
#pragma once

#include <atomic>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "obs/testing/fake_obs.hpp"
#include "store/settings_by_key.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/lifecycle/scene_edit_interpreter.hpp"
#include "studio/settings/studio_settings.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::show::testing {

// A Studio whose commands run on a real scene collection, through the same
// interpreter the window's thread uses; the rest is what the test sets.
class StageHost : public studio::StudioHost {
 public:
  explicit StageHost(std::string_view collection) : stage(studio::testing::stage_of(collection)) {}
  std::unique_ptr<studio::Stage> stage;
  bool open = true;
  json::Value stream = json::Value::object();
  json::Value statistics = json::Value::object();
  std::atomic<int> saves = 0;  // counted on the runtime, read by the test

  std::size_t commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  std::string debug_form() const override { return "StageHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioStatus> status() override {
    co_return studio::StudioStatus{.available = true, .open = open};
  }
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    {
      std::lock_guard lock(mutex_);
      ++commands_;
    }
    co_return studio::apply_studio_edit(*stage, std::move(command));
  }
  studio::HostTask<json::Value> group_status() override { co_return stream; }
  studio::HostTask<json::Value> stats() override { co_return statistics; }
  studio::HostTask<studio::StudioSettings> settings() override { co_return studio::studio_settings_default(); }
  studio::HostTask<json::Value> start_stream(std::string, std::string, std::vector<ziroraraz::ExtraQuality>) override {
    std::lock_guard lock(mutex_);
    streaming_ = true;
    co_return json::Value{{"active", true}};
  }
  studio::HostTask<json::Value> stop_stream() override {
    std::lock_guard lock(mutex_);
    streaming_ = false;
    co_return json::Value();
  }
  bool streaming() const {
    std::lock_guard lock(mutex_);
    return streaming_;
  }
  studio::HostTask<json::Value> save_replay_buffer() override {
    ++saves;
    co_return json::Value::object();
  }

 private:
  mutable std::mutex mutex_;
  std::size_t commands_ = 0;
  bool streaming_ = false;
};

class RigFixture : public engine::testing::EngineTest {
 protected:
  void point_obs_at(std::uint16_t port, std::optional<std::string> password = std::nullopt) {
    auto saving = engine::run_blocking(*engine_, [port](store::Database& db) {
      return store::upsert_setting(db, "obs", R"({"host":"127.0.0.1","port":)" + std::to_string(port) +
                                                  R"(,"manual":true})");
    });
    ASSERT_TRUE(run(std::move(saving)).has_value());
    if (password) {
      ASSERT_TRUE(engine_->secrets().set(engine::kObsPasswordEntry, *password).has_value());
    }
  }
  // A port nothing listens on, so no OBS on this machine is ever reached.
  void point_obs_nowhere() {
    std::uint16_t port = 0;
    {
      obs::testing::FakeObs gone([](const std::string&, const json::Value&) { return obs::testing::FakeReply{}; });
      port = gone.port();
    }
    point_obs_at(port);
  }
  std::shared_ptr<StageHost> attach(std::string_view collection) {
    auto host = std::make_shared<StageHost>(collection);
    engine::set_studio_host(*engine_, host);
    return host;
  }
};

}  // namespace corvalith::show::testing
