// The gap at the receiver, in frames, when a sending destination changes its
// quality while the stream runs. The Studio is the scripted host of the tests:
// each encode group it opens gets a test encoder playing a 30 fps clip into its
// hub, and the main encode plays from the start. The destination sends to a
// local RTMP ingest whose hub notes when each picture arrives; the gap is the
// longest silence between two pictures around the change, as frames missed
// (0: none). Ours is the live quality switch (new encode's key frame first,
// then the reconnect). The baseline, run beside it: the destination stopped and
// started again on its new quality, as the switch's refusals ask a user to do.
// Both go from the main encode to a 1280x720 encode of its own, and back. The
// test encoders send a key frame every 30 frames.
//
//   bench_golive_quality_switch [--rounds N]
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/async/runtime.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/changes/destination_quality.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_feeder.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/hub_waiting.hpp"
#include "store/db/database.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"

namespace {

using namespace corvalith;
using namespace std::chrono_literals;
namespace gt = golive::testing;
using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 1000.0 / 30;
const golive::DestinationQuality k720 = golive::CustomQuality{1280, 720, 30, 3000, std::nullopt};

// When each picture reached the receiver.
struct Arrivals {
  std::mutex mutex;
  std::vector<Clock::time_point> at;
  void note() {
    std::lock_guard lock(mutex);
    at.push_back(Clock::now());
  }
  // The longest silence between two pictures after `from`, in frames missed.
  long gap_frames(Clock::time_point from) {
    std::lock_guard lock(mutex);
    double longest = 0;
    for (std::size_t i = 1; i < at.size(); ++i) {
      if (at[i] < from) continue;
      longest = std::max(longest, std::chrono::duration<double, std::milli>(at[i] - std::max(at[i - 1], from)).count());
    }
    return std::max(0L, std::lround(longest / kFrameMs) - 1);
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return at.size();
  }
};

async::Task<void> note_pictures(golive::HubSubscription sub, Arrivals& arrivals) {
  for (;;) {
    auto next = gt::next_hub_message(sub);
    const auto got = co_await std::move(next);
    if (!got) co_return;
    if (std::holds_alternative<golive::hub_message::Video>(*got)) arrivals.note();
  }
}

template <typename Ok>
bool eventually(Ok ok, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!ok() && Clock::now() < until) std::this_thread::sleep_for(2ms);
  return ok();
}

struct Bench {
  engine::EngineRef engine;
  std::shared_ptr<engine::testing::EncodeGroupHost> host;
  async::Runtime* runtime;
  Arrivals* arrivals;

  bool live() {
    return engine->golive().running.update([&](auto& running) {
      auto it = running.find("a");
      return it != running.end() &&
             std::holds_alternative<golive::destination_state::Live>(it->second.status.get().state);
    });
  }
  bool running() {
    return engine->golive().running.read([](const auto& r) { return r.contains("a"); });
  }
  std::string group() {
    return engine->golive().running.read([](const auto& r) -> std::string {
      auto it = r.find("a");
      return it == r.end() ? "" : it->second.group;
    });
  }
  // Frames keep arriving for a while, so the gap's end is inside the window.
  bool settle() {
    const auto before = arrivals->count();
    return eventually([&] { return live() && arrivals->count() >= before + 60; }, 20s);
  }

  // Each change starts at a random point of the encoders' key-frame cycle, so
  // that the rounds don't all fall on the same frame of it.
  std::minstd_rand random{std::random_device{}()};
  void random_phase() { std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1000)); }

  // Ours: the live quality switch.
  std::optional<long> switch_live(golive::DestinationQuality q) {
    random_phase();
    const auto from = Clock::now();
    auto switched = async::block_on(runtime->executor(),
                                    engine::switch_destination_quality(*engine, "a", q, golive::kLightNotGiven));
    if (!switched || !*switched || !settle()) return std::nullopt;
    return arrivals->gap_frames(from);
  }
  // The baseline: stop the destination, then start it again on its new quality.
  std::optional<long> stop_and_start(golive::DestinationQuality q) {
    random_phase();
    const auto from = Clock::now();
    auto config = engine::golive_config_clone(engine->golive());
    config.destinations.at(0).enabled = false;
    engine::set_golive_config(engine->golive(), config);
    (void)async::block_on(runtime->executor(), engine::restart_golive_reconcile(engine));
    if (!eventually([&] { return !running(); }, 20s)) return std::nullopt;
    config.destinations.at(0).enabled = true;
    config.destinations.at(0).quality = q;
    engine::set_golive_config(engine->golive(), config);
    (void)async::block_on(runtime->executor(), engine::restart_golive_reconcile(engine));
    if (!settle()) return std::nullopt;
    return arrivals->gap_frames(from);
  }
};

std::string figures(std::vector<long> v) {
  if (v.empty()) return "no run completed";
  std::sort(v.begin(), v.end());
  std::string each;
  for (auto n : v) each += fmt::format("{}{}", each.empty() ? "" : " ", n);
  return fmt::format("median {} frames, largest {} (each: {})", v[v.size() / 2], v.back(), each);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--rounds") rounds = std::atoi(argv[i + 1]);
  }
  const auto clip = gt::read_flv_tags(gt::make_test_clip({.seconds = 2}));
  if (clip.empty()) {
    fmt::print(stderr, "FFmpeg didn't make the clip\n");
    return 1;
  }
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-switch-{}", ::getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  int failed = 0;
  {
    async::Runtime runtime({.workers = 2, .blocking_threads = 2});
    auto db = store::migrate_database(folder);
    if (!db) return 1;
    auto engine = std::make_shared<engine::Engine>(engine::EngineParts{
        runtime.executor(), std::make_shared<store::Database>(std::move(*db)), folder, engine::EnvConfig{},
        std::make_shared<store::MemorySecrets>(), engine::SettingsState{}, nullptr});

    // The receiver: a local RTMP ingest into a hub of its own.
    auto rx_hub = golive::new_media_hub();
    auto server = golive::bind_ingest_server(runtime.executor(), 0, "key-a", rx_hub);
    if (!server) return 1;
    const std::string rx_url = golive::ingest_rtmp_url(server->listener);
    auto [rx_stop, rx_stop_rx] = async::watch(false);
    async::spawn(runtime.executor(), "receiver", golive::ingest_accept_loop(std::move(*server), std::move(rx_stop_rx)));
    Arrivals arrivals;
    async::spawn(runtime.executor(), "arrivals", note_pictures(golive::subscribe_hub(*rx_hub), arrivals));

    golive::GoLiveConfig config = golive::go_live_config_default();
    golive::DestinationConfig a;
    a.id = "a";
    a.kind = golive::DestinationKind::Custom;
    a.name = "Receiver";
    a.url = rx_url;
    a.enabled = true;
    config.destinations = {a};
    (void)engine->secrets().set("golive_dest_a", "key-a");
    (void)async::block_on(runtime.executor(), engine::save_golive_config(*engine, config));
    auto host = std::make_shared<engine::testing::EncodeGroupHost>();
    engine::set_studio_host(*engine, host);
    engine::testing::EncodeGroupFeeder encoders(
        host, clip, golive::StreamMetadata{.width = 640, .height = 360, .video_codec_id = 7, .frame_rate = 30});
    (void)async::block_on(runtime.executor(), engine::open_planned_encode_groups(*engine, host));
    (void)async::block_on(runtime.executor(), engine::restart_golive_reconcile(engine));

    Bench b{engine, host, &runtime, &arrivals};
    std::vector<long> ours_to, ours_back, base_to, base_back;
    if (!b.settle()) {
      fmt::print("the destination never got live\n");
      failed = 1;
    }
    for (int r = 0; r < rounds && !failed; ++r) {
      const auto one = [&](std::vector<long>& into, std::optional<long> gap, const char* what) {
        if (gap)
          into.push_back(*gap);
        else
          ++failed;
        fmt::print("round {} {}: {} (now on {})\n", r + 1, what, gap ? fmt::format("{} frames", *gap) : "failed",
                   b.group());
      };
      one(ours_to, b.switch_live(k720), "live switch to 720p");
      one(ours_back, b.switch_live(golive::SameAsMain{}), "live switch back to main");
      one(base_to, b.stop_and_start(k720), "stop and start to 720p");
      one(base_back, b.stop_and_start(golive::SameAsMain{}), "stop and start back to main");
    }
    fmt::print("gap at the receiver, live switch to a new encode:   {}\n", figures(ours_to));
    fmt::print("gap at the receiver, stop and start, same change:   {}\n", figures(base_to));
    fmt::print("gap at the receiver, live switch back to main:      {}\n", figures(ours_back));
    fmt::print("gap at the receiver, stop and start back to main:   {}\n", figures(base_back));
    std::vector<long> o = ours_to, s = base_to;
    std::sort(o.begin(), o.end());
    std::sort(s.begin(), s.end());
    if (!o.empty() && !s.empty()) {
      fmt::print("frames missed, baseline median / ours median (to a new encode): {} / {}\n", s[s.size() / 2],
                 o[o.size() / 2]);
    }
    rx_stop.send(true);
    (void)engine::golive_shutdown(*engine, 5s);
  }
  std::filesystem::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
