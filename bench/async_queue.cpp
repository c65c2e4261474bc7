// Queue throughput: 8 senders and one receiver through a queue of 4,096 places, against a
// plain mutex-and-condition-variable queue with one thread per side.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "bench/ratio_reporter.hpp"

namespace {

using namespace corvalith::async;

// Puts the same load on two queues: in each iteration eight senders push 50,000 numbers apiece and
// one receiver adds them up until the queue reports its end. One side runs the senders as tasks on
// a runtime; the other gives each a thread and receives on the calling thread. The end comes only
// once the senders are gone, so both sides must give them up before the receive loop can finish.
constexpr int kSenders = 8;
constexpr int kPerSender = 50'000;
constexpr std::size_t kCapacity = 4096;

Task<void> send_all(QueueSender<std::uint64_t> tx) {
  for (int i = 0; i < kPerSender; ++i) {
    auto sent = co_await tx.send(static_cast<std::uint64_t>(i));
    if (!sent) co_return;
  }
}

Task<std::uint64_t> receive_all(QueueReceiver<std::uint64_t> rx) {
  // Needs 64 bits: one sender's 0 to 49,999 add up to 1,249,975,000, and eight of them to
  // 9,999,800,000.
  std::uint64_t sum = 0;
  while (auto value = co_await rx.recv()) sum += *value;
  co_return sum;
}

void queue_ours(benchmark::State& state) {
  Runtime runtime;  // one worker per core, as the program runs it
  for (auto _ : state) {
    auto [tx, rx] = bounded_queue<std::uint64_t>(kCapacity);
    for (int s = 0; s < kSenders; ++s) spawn(runtime.executor(), "sender", send_all(tx));
    // Drops this function's own sender; while it was held, the receiver would wait on after the
    // eight tasks had finished.
    tx = QueueSender<std::uint64_t>();
    auto sum = block_on(runtime.executor(), receive_all(std::move(rx)));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSenders * kPerSender);
}

// The baseline: a bounded queue behind one mutex and two condition variables.
struct PlainQueue {
  std::mutex mutex;
  std::condition_variable not_full;
  std::condition_variable not_empty;
  std::deque<std::uint64_t> items;
  int senders = kSenders;

  void send(std::uint64_t v) {
    std::unique_lock lock(mutex);
    not_full.wait(lock, [&] { return items.size() < kCapacity; });
    items.push_back(v);
    not_empty.notify_one();
  }
  void sender_done() {
    std::lock_guard lock(mutex);
    // Counted down under the mutex, so the change can't slip between the receiver's test and its
    // sleep.
    --senders;
    not_empty.notify_one();
  }
  bool recv(std::uint64_t& out) {
    std::unique_lock lock(mutex);
    // Items left after the last sender is done are still handed out; false needs an empty queue as
    // well.
    not_empty.wait(lock, [&] { return !items.empty() || senders == 0; });
    if (items.empty()) return false;
    out = items.front();
    items.pop_front();
    not_full.notify_one();
    return true;
  }
};

void queue_baseline(benchmark::State& state) {
  for (auto _ : state) {
    // Declared before the threads, so the vector joins them before the queue they refer to is
    // destroyed.
    PlainQueue q;
    std::vector<std::jthread> senders;
    for (int s = 0; s < kSenders; ++s) {
      senders.emplace_back([&q] {
        for (int i = 0; i < kPerSender; ++i) q.send(static_cast<std::uint64_t>(i));
        q.sender_done();
      });
    }
    std::uint64_t sum = 0;
    std::uint64_t v = 0;
    while (q.recv(v)) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSenders * kPerSender);
}

BENCHMARK(queue_ours)->Name("queue_8_senders/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(queue_baseline)->Name("queue_8_senders/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, {{"queue_8_senders/ours/real_time", "queue_8_senders/baseline/real_time"}});
}
