// The engine core: start-up to ready on an empty and on a 100 MiB database; the
// live bus publishing real frames (built once, kept in the replay ring) to 64
// subscribers against a plain mutex-and-condition-variable bus; the event queue's
// throughput with a pipeline draining it.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/async/broadcast.hpp"
#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "bench/ratio_reporter.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"

namespace {

using namespace corvalith;
using namespace corvalith::async;

// Each benchmark builds its own state, and main hands the registered set to run_with_ratios with
// one pair of names to compare. The two start-up cases share start_engine, which leaves the
// database's preparation and the engine's shutdown outside the clock. The two bus cases build
// their frames with the same function and payloads and send them from the benchmark's own thread,
// to tasks on a Runtime in one and to threads in the other. The queue case spawns a producer task
// and blocks on a drain that expects the same number of events.
std::filesystem::path fresh_folder(const char* name) {
  auto p = std::filesystem::temp_directory_path() / (std::string("corvalith-bench-") + name + "-" +
                                                      std::to_string(::getpid()));
  // Clears what an earlier call in this process, or an older process with the same id, left there,
  // so that no old database is found.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

void start_engine(benchmark::State& state, const std::filesystem::path& folder) {
  Runtime runtime;
  for (auto _ : state) {
    auto engine = block_on(runtime.executor(),
                           engine::engine_start(engine::EnvConfig{}, folder, std::make_shared<store::MemorySecrets>()));
    // block_on's result can be empty as well as engine_start's own, so both layers are tested
    // before the dereferences below.
    if (!engine || !*engine) {
      state.SkipWithError("the engine didn't start");
      break;
    }
    // The shutdown must come before the next start on the same folder, but it isn't part of the
    // time to ready.
    state.PauseTiming();
    engine::engine_shutdown(***engine);
    state.ResumeTiming();
  }
  runtime.shutdown();  // the tasks' engine references go with it
}

void startup_empty(benchmark::State& state) {
  auto folder = fresh_folder("empty");
  start_engine(state, folder);
  std::filesystem::remove_all(folder);
}

void startup_100mib(benchmark::State& state) {
  auto folder = fresh_folder("large");
  {
    // The block ends db's life before the file is measured and the engine opens the same folder.
    auto db = store::migrate_database(folder);
    if (!db) {
      state.SkipWithError("no database");
      return;
    }
    (void)db->with_connection([](store::Connection& c) {
      // The query yields i = 1 to 1600 and stops there, as 1600 fails i < 1600. 1600 blobs of
      // 65,536 bytes are 104,857,600 bytes, exactly 100 MiB before SQLite's own overhead.
      return c.execute_batch(
          "CREATE TABLE bench_filler(b BLOB);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600)"
          " INSERT INTO bench_filler SELECT randomblob(65536) FROM n;");
    });
  }
  state.counters["db_mib"] =
      static_cast<double>(std::filesystem::file_size(folder / "corvalith.db")) / (1024.0 * 1024.0);
  start_engine(state, folder);
  std::filesystem::remove_all(folder);
}

constexpr int kSubscribers = 64;
constexpr int kFrames = 1000;  // fewer than the bus holds: nobody lags

// Reports once even when the bus ends early, so collect hears from each subscriber. The sender is
// held by value and goes away with the coroutine.
Task<void> take_frames(engine::LiveReceiver rx, QueueSender<std::uint64_t> done) {
  std::uint64_t seen = 0;
  for (int i = 0; i < kFrames; ++i) {
    auto receiving = rx.recv();
    auto frame = co_await std::move(receiving);
    if (!frame) break;
    seen += (**frame).size();
  }
  auto sending = done.send(seen);
  (void)co_await std::move(sending);
}

// Knows no count of subscribers: it reads until recv yields nothing, which is why live_bus_ours
// gives up its own sender.
Task<std::uint64_t> collect(QueueReceiver<std::uint64_t> rx) {
  std::uint64_t total = 0;
  for (;;) {
    auto receiving = rx.recv();
    auto one = co_await std::move(receiving);
    if (!one) break;
    total += *one;
  }
  co_return total;
}

json::Value event_payload(int i) {
  return json::Value{{"id", "01hzx" + std::to_string(i)}, {"kind", {{"type", "chat_message"}, {"text", "hello there"}}},
                     {"platform", "twitch"}, {"seq", i}};
}

void live_bus_ours(benchmark::State& state) {
  Runtime runtime;
  for (auto _ : state) {
    engine::LiveBus bus;
    // Room for one total from each subscriber, so no subscriber waits to report.
    auto [tx, rx] = bounded_queue<std::uint64_t>(kSubscribers);
    // subscribe_live runs here, as the argument is evaluated, and not inside the task. All 64
    // subscriptions thus exist before the first frame is pushed, however late a task starts.
    for (int r = 0; r < kSubscribers; ++r) spawn(runtime.executor(), "subscriber", take_frames(bus.subscribe_live(), tx));
    // Drops this function's sender; the ones left belong to the tasks. While it lived, collect
    // would wait on after the last total.
    tx = QueueSender<std::uint64_t>();
    for (int i = 0; i < kFrames; ++i) {
      const std::uint64_t seq = bus.take_seq();
      bus.push_live_frame(seq, engine::build_event_frame(seq, "event", event_payload(i)));
    }
    auto total = block_on(runtime.executor(), collect(std::move(rx)));
    benchmark::DoNotOptimize(total);
  }
  // Counts frames published, not deliveries: 1000 frames in a 10 ms iteration read as 100,000 per
  // second, though 64 subscribers took each.
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

// The baseline: the same frames in a ring behind one mutex and one condition
// variable, one thread per subscriber.
struct PlainBus {
  std::mutex mutex;
  std::condition_variable sent_cv;
  std::vector<engine::FrameText> ring = std::vector<engine::FrameText>(engine::kLiveBusCapacity);
  // The total ever sent, not an index: the slot is this number modulo the ring's size, and a
  // reader has a frame to take while its own count is lower.
  std::uint64_t sent = 0;

  void send(engine::FrameText f) {
    std::lock_guard lock(mutex);
    ring[sent % ring.size()] = std::move(f);
    ++sent;
    sent_cv.notify_all();
  }
  // The caller keeps its own position in next. The condition is tested under the lock, so a frame
  // sent before the wait began is still noticed.
  engine::FrameText recv(std::uint64_t& next) {
    std::unique_lock lock(mutex);
    sent_cv.wait(lock, [&] { return next < sent; });
    return ring[next++ % ring.size()];
  }
};

void live_bus_baseline(benchmark::State& state) {
  for (auto _ : state) {
    PlainBus bus;
    std::vector<std::uint64_t> seen(kSubscribers);
    {
      // The threads are joined as this vector is destroyed at the block's end, so bus and seen
      // outlive them and the iteration's time includes the slowest reader.
      std::vector<std::jthread> subscribers;
      for (int r = 0; r < kSubscribers; ++r) {
        subscribers.emplace_back([&bus, &seen, r] {
          std::uint64_t next = 0;
          for (int i = 0; i < kFrames; ++i) seen[r] += bus.recv(next)->size();
        });
      }
      for (int i = 0; i < kFrames; ++i) bus.send(engine::build_event_frame(i + 1, "event", event_payload(i)));
    }
    benchmark::DoNotOptimize(seen.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

constexpr int kEvents = 100'000;

Task<void> produce(engine::EventQueue& queue) {
  for (int i = 0; i < kEvents; ++i) {
    core::Event e;
    e.received_at = i;
    auto pushing = queue.push(std::move(e));
    (void)co_await std::move(pushing);
  }
}

Task<std::int64_t> drain(std::shared_ptr<engine::EventReceiver> rx) {
  std::int64_t sum = 0;
  // Counts events because the producer doesn't close the queue. The full sum, 0 to 99,999, is
  // 4,999,950,000 and needs the 64 bits.
  for (int i = 0; i < kEvents; ++i) {
    auto receiving = rx->recv();
    auto e = co_await std::move(receiving);
    if (!e) break;
    sum += e->received_at;
  }
  co_return sum;
}

void event_queue_throughput(benchmark::State& state) {
  Runtime runtime;
  for (auto _ : state) {
    engine::EventQueue queue;
    auto rx = queue.take_receiver();
    spawn(runtime.executor(), "producer", produce(queue));
    auto sum = block_on(runtime.executor(), drain(std::move(rx)));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kEvents, benchmark::Counter::kIsRate);
}

// Real time, because much of the work runs on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(startup_empty)->Name("engine_start/empty_db")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(startup_100mib)->Name("engine_start/100mib_db")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(live_bus_ours)->Name("live_bus_64_subscribers/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(live_bus_baseline)->Name("live_bus_64_subscribers/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(event_queue_throughput)->Name("event_queue/drained")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"live_bus_64_subscribers/ours/real_time", "live_bus_64_subscribers/baseline/real_time"}});
}
