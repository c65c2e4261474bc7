// Broadcast fan-out: frames of 64 KiB, built once, to 64 receivers through a ring of 1,024,
// against a plain ring behind a mutex and a condition variable with one thread per receiver.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "bench/ratio_reporter.hpp"

namespace {

using namespace corvalith::async;

constexpr int kReceivers = 64;
constexpr int kFrames = 1000;  // fewer than the ring holds: nobody lags
// Must stay at least kFrames: the baseline ring has no check for a slot overwritten before a slow
// receiver has read it.
constexpr std::size_t kRing = 1024;
constexpr std::size_t kFrameBytes = 64 * 1024;

using Frame = std::shared_ptr<const std::string>;

// The first byte varies with the frame number, so receivers have to read the data and not just the
// pointer.
Frame make_frame(int i) {
  auto text = std::make_shared<std::string>(kFrameBytes, 'x');
  (*text)[0] = static_cast<char>(i);
  return text;
}

// Adds up the first byte and size of each frame and sends one sum at the end, also when recv stops
// early.
Task<void> receive_frames(BroadcastReceiver<std::string> rx, QueueSender<std::uint64_t> done) {
  std::uint64_t seen = 0;
  for (int i = 0; i < kFrames; ++i) {
    auto frame = co_await rx.recv();
    if (!frame) break;
    seen += static_cast<unsigned char>((**frame)[0]) + (**frame).size();
  }
  (void)co_await done.send(seen);
}

// Ends when recv yields nothing, which takes all senders of the queue to be gone.
Task<std::uint64_t> collect(QueueReceiver<std::uint64_t> rx) {
  std::uint64_t total = 0;
  while (auto one = co_await rx.recv()) total += *one;
  co_return total;
}

void broadcast_ours(benchmark::State& state) {
  Runtime runtime;
  for (auto _ : state) {
    Broadcast<std::string> bus(kRing);
    // One slot per receiver, so no receiver has to wait to hand in its sum.
    auto [tx, rx] = bounded_queue<std::uint64_t>(kReceivers);
    for (int r = 0; r < kReceivers; ++r) {
      // Subscribes here, before the first send, so each receiver gets the frames from the start.
      spawn(runtime.executor(), "receiver", receive_frames(bus.subscribe(), tx));
    }
    // Drops the local sender. While it lived, collect would go on waiting after the last receiver
    // had finished.
    tx = QueueSender<std::uint64_t>();
    for (int i = 0; i < kFrames; ++i) bus.send(make_frame(i));
    auto total = block_on(runtime.executor(), collect(std::move(rx)));
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kReceivers * kFrames);
}

// The baseline: the same ring of shared frames behind one mutex and one condition variable.
struct PlainBus {
  std::mutex mutex;
  std::condition_variable sent_cv;
  std::vector<Frame> ring = std::vector<Frame>(kRing);
  std::uint64_t sent = 0;

  void send(Frame f) {
    std::lock_guard lock(mutex);
    // Frame n goes to slot n % 1,024. sent is raised under the same lock, so a receiver can't see
    // the count before the frame.
    ring[sent % kRing] = std::move(f);
    ++sent;
    sent_cv.notify_all();
  }
  Frame recv(std::uint64_t& next) {
    std::unique_lock lock(mutex);
    // The predicate covers frames sent before the wait began as well as spurious wake-ups.
    sent_cv.wait(lock, [&] { return next < sent; });
    return ring[next++ % kRing];
  }
};

void broadcast_baseline(benchmark::State& state) {
  for (auto _ : state) {
    PlainBus bus;
    // Each thread writes its own element, so the sums need no lock.
    std::vector<std::uint64_t> seen(kReceivers);
    {
      // The inner scope joins the threads at its end, before seen is read and while bus still
      // exists.
      std::vector<std::jthread> receivers;
      for (int r = 0; r < kReceivers; ++r) {
        receivers.emplace_back([&bus, &seen, r] {
          // Each thread counts from 0, so one that starts late still reads the earlier frames from
          // the ring.
          std::uint64_t next = 0;
          for (int i = 0; i < kFrames; ++i) {
            Frame frame = bus.recv(next);
            seen[r] += static_cast<unsigned char>((*frame)[0]) + frame->size();
          }
        });
      }
      for (int i = 0; i < kFrames; ++i) bus.send(make_frame(i));
    }
    benchmark::DoNotOptimize(seen.data());
  }
  // An item is one frame delivered to one receiver: 64,000 in each pass.
  state.SetItemsProcessed(state.iterations() * kReceivers * kFrames);
}

// The work happens on other threads, so wall time is measured. UseRealTime also adds the
// /real_time ending that the names in main carry.
BENCHMARK(broadcast_ours)->Name("broadcast_64_receivers/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(broadcast_baseline)->Name("broadcast_64_receivers/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"broadcast_64_receivers/ours/real_time",
                                  "broadcast_64_receivers/baseline/real_time"}});
}
