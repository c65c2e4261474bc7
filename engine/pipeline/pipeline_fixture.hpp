// Tests only: the engine as the program starts it, on a real SQLite file in a temporary
// folder with a clock the test moves, and the events the pipeline tests feed it.
#pragma once

#include "base/async/broadcast.hpp"
#include "engine/pipeline/pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/alerts/alert_decision.hpp"
#include "engine/alerts/alert_decisions.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "engine/tasks/housekeeping.hpp"
#include "engine/accounts/channel_totals.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/health/open_health_record.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/settings/settings_docs.hpp"
#include "engine/testing/manual_clock.hpp"
#include "store/db/database.hpp"
#include "store/db/sqlite.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine::pipeline_testing {

using namespace std::chrono_literals;

constexpr std::int64_t kStart = 1'700'000'000'000;

inline core::Actor viewer(std::string id) {
  core::Actor a;
  a.platform = core::Platform::Twitch;
  a.id = id;
  a.login = id;
  a.display_name = "Viewer " + id;
  return a;
}

inline core::Event follow(std::optional<std::string> source, core::EventOrigin origin = core::EventOrigin::Live) {
  core::Event e;
  e.id = "connector-id";
  e.platform = core::Platform::Twitch;
  e.source_id = std::move(source);
  e.origin = origin;
  e.kind = core::EventKind::Follow{viewer("u1")};
  return e;
}

inline core::Event tip(std::string source, core::TipStatus status) {
  core::Event e;
  e.platform = core::Platform::Tips;
  e.source_id = std::move(source);
  core::EventKind::Tip t;
  t.actor = viewer("t1");
  t.actor.platform = core::Platform::Tips;
  t.money = core::Money{500, "USD"};
  t.status = status;
  e.kind = t;
  return e;
}

// The engine as the program starts it, on a real SQLite file in a temporary
// folder, with a clock the test moves.
class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // The quit's shut-down, which ends the engine's tasks: without it they keep
  // the engine, parked in its own queues, past the runtime.
  void TearDown() override {
    if (engine_) engine_shutdown(*engine_);
  }

  void start() {
    runtime_ = std::make_unique<async::Runtime>(async::RuntimeOptions{.workers = 2, .blocking_threads = 2});
    auto started = async::block_on(runtime_->executor(),
                                   engine_start(EnvConfig{}, dir_.path(), std::make_shared<store::MemorySecrets>(), clock_));
    ASSERT_TRUE(started && *started);
    engine_ = std::move(**started);
    live_ = engine_->bus().subscribe_live();
    overlay_ = engine_->bus().subscribe_overlay();
  }

  // Ends the run as a quit would: the engine's shut-down, then the runtime
  // goes with every task, then the engine; the folder stays.
  void restart() {
    engine_shutdown(*engine_);
    engine_.reset();
    live_ = {};
    overlay_ = {};
    runtime_.reset();
    start();
  }

  template <class T>
  T run(async::Task<T> task) {
    auto out = async::block_on(runtime_->executor(), std::move(task));
    EXPECT_TRUE(out);
    return std::move(*out);
  }

  void push(core::Event e) { ASSERT_TRUE(run(push_engine_event(*engine_, std::move(e)))); }

  // The next frame of that type (others skipped), as its whole JSON value.
  json::Value next_live(std::string_view type) {
    for (;;) {
      auto got = run(async::with_timeout(live_.recv(), 5s));
      if (!got || !*got) {
        ADD_FAILURE() << "no \"" << type << "\" frame";
        return {};
      }
      auto v = json::parse_value(***got);
      if (v && (*v)["type"] == type) return *v;
    }
  }
  json::Value next_overlay(std::string_view type) {
    for (;;) {
      auto got = run(async::with_timeout(overlay_.recv(), 5s));
      if (!got || !*got) {
        ADD_FAILURE() << "no \"" << type << "\" overlay frame";
        return {};
      }
      auto v = json::parse_value(*(**got)->frame);
      if (v && (*v)["type"] == type) {
        EXPECT_EQ((*v)["seq"], (**got)->seq);
        return *v;
      }
    }
  }

  std::int64_t count(std::string_view sql) {
    auto n = engine_->store().with_reader_connection(
        [&](store::Connection& c) { return store::query_one(c, sql, {}, store::col0_i64); });
    EXPECT_TRUE(n);
    return n ? *n : -1;
  }

  // Pushes the event and waits for its own "event" frame: every event pushed
  // before it has been handled then.
  json::Value handled(core::Event e) {
    const std::string kind(core::event_kind_name(e.kind));
    const std::optional<std::string> source = e.source_id;
    push(std::move(e));
    for (;;) {
      json::Value shown = next_live("event");
      if (shown.is_null()) return shown;
      const json::Value& data = shown["data"];
      if (data["kind"]["type"] != kind) continue;
      if (source && !(data["source_id"].is_string() && data["source_id"].get<std::string>().starts_with(*source))) {
        continue;
      }
      return shown;
    }
  }

  // Pushes the event; the live frames up to its own "event" frame, that one last.
  std::vector<json::Value> live_until_handled(core::Event e) {
    const std::string kind(core::event_kind_name(e.kind));
    push(std::move(e));
    std::vector<json::Value> seen;
    for (;;) {
      auto got = run(async::with_timeout(live_.recv(), 5s));
      if (!got || !*got) {
        ADD_FAILURE() << "no \"event\" frame";
        return seen;
      }
      auto v = json::parse_value(***got);
      if (!v) continue;
      seen.push_back(*v);
      if ((*v)["type"] == "event" && (*v)["data"]["kind"]["type"] == kind) return seen;
    }
  }
  static std::vector<json::Value> of_type(const std::vector<json::Value>& frames, std::string_view type) {
    std::vector<json::Value> out;
    for (const auto& f : frames) {
      if (f["type"] == type) out.push_back(f);
    }
    return out;
  }

  store::testing::TempFolder dir_;
  std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>(kStart);
  std::unique_ptr<async::Runtime> runtime_;
  EngineRef engine_;
  LiveReceiver live_;
  OverlayReceiver overlay_;
};


}  // namespace corvalith::engine::pipeline_testing
