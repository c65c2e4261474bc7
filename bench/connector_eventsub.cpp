// Twitch's EventSub road: bursts of 1,000 chat notifications sent by a fake
// Twitch over TLS, read by the EventSub session, mapped and put through the
// engine's intake until their "event" frames went out on the live bus, against
// the intake alone with the same 1,000 events already mapped; and the memory
// one connected Twitch account holds (its session, connection and sign-in).
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "bench/bench_engine.hpp"
#include "bench/ratio_reporter.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "store/secrets/secret_store.hpp"
#include "twitch/eventsub_session.hpp"
#include "twitch/notifications.hpp"
#include "twitch/testing/fake_twitch.hpp"

namespace {

using namespace corvalith;
using namespace std::chrono_literals;
using ::bench::fresh_folder;
using ::bench::push_all;
using ::bench::wait_events;
using connector::testing::FakeWebSocket;
using twitch::testing::FakeReply;
using twitch::testing::FakeRequest;

// Two benchmarks push bursts of chat events through a started engine and wait on a live-bus
// subscription opened before the burst. In one, BurstingTwitch hands ready JSON frames to its
// WebSocket handler, and the session reads and maps them; in the other, push_all feeds events that
// were mapped while the clock was paused. Ids carry a round number, so no two bursts of a run
// share one. A third benchmark opens twenty sessions against one fake and divides the growth in
// memory. Sessions are aborted before their engine is stopped.
constexpr int kBurst = 1000;

// i % 50 spreads a burst over 50 chatters with 20 messages each: round 2, i 51 gives chatter "u1"
// and message "m-2-51". The inserted parts are digits and a hyphen, so the JSON needs no escaping.
std::string chat_event(int round, int i) {
  const std::string n = std::to_string(round) + "-" + std::to_string(i);
  return R"({"broadcaster_user_id":"100","chatter_user_id":"u)" + std::to_string(i % 50) +
         R"(","chatter_user_login":"viewer)" + std::to_string(i % 50) + R"(","chatter_user_name":"Viewer)" +
         std::to_string(i % 50) + R"(","message_id":"m-)" + n + R"(","message":{"text":"hello there )" + n +
         R"(","fragments":[{"type":"text","text":"hello there )" + n + R"("}]},"badges":[],"color":"#FF0000"})";
}
// The "n-" id belongs to the notification and is separate from the "m-" id of the chat message
// inside it. intake_burst builds the same "n-" form by hand, so a change here belongs there too.
std::string chat_notification(int round, int i) {
  return R"({"metadata":{"message_id":"n-)" + std::to_string(round) + "-" + std::to_string(i) +
         R"(","message_type":"notification","subscription_type":"channel.chat.message"},"payload":{"event":)" +
         chat_event(round, i) + "}}";
}

// A fake Twitch whose EventSub connection sends one burst each time it is asked.
class BurstingTwitch {
 public:
  // Both handlers are set before a session connects. The WebSocket one keeps a pointer to this
  // object, so the server has to stop before the members it uses are gone.
  BurstingTwitch() {
    twitch_.on("POST /helix/eventsub/subscriptions", [](const FakeRequest&) { return FakeReply::json(202, "{}"); });
    twitch_.on("GET /ws", [this](const FakeRequest&) {
      FakeReply up;
      up.websocket = [this](FakeWebSocket& ws) {
        // The welcome goes out before the handler waits for a burst, since the session needs its
        // id to subscribe. No keepalive frames are sent here, and the 600 seconds keep the quiet
        // time between bursts from looking like a dead connection.
        ws.send_text(R"({"metadata":{"message_type":"session_welcome"},"payload":{"session":{"id":"s-1","keepalive_timeout_seconds":600}}})");
        for (;;) {
          std::vector<std::string> frames;
          {
            std::unique_lock lock(m_);
            // The predicate looks at the stored state, so a burst or a stop that came before this
            // wait began is still seen.
            cv_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            // The swap leaves pending_ empty, which makes the handler wait again next time, and
            // lets the lock go before the slow sends.
            frames.swap(pending_);
          }
          for (const auto& f : frames) {
            if (!ws.send_text(f)) return;
          }
        }
      };
      return up;
    });
  }
  // A handler asleep on cv_ would not return by itself, so it is woken before the server stops.
  // The stop is done here because m_, cv_ and pending_ are declared after twitch_ and would be
  // destroyed before it.
  ~BurstingTwitch() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    cv_.notify_all();
    twitch_.server().stop();
  }
  // A new burst replaces one not yet taken, so callers wait for the last burst to arrive before
  // sending again. With several connections, the first handler to wake takes the whole burst.
  void send(std::vector<std::string> frames) {
    {
      std::lock_guard lock(m_);
      pending_ = std::move(frames);
    }
    cv_.notify_all();
  }
  twitch::testing::FakeTwitch& fake() { return twitch_; }

 private:
  twitch::testing::FakeTwitch twitch_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> pending_;
  bool stopping_ = false;
};

twitch::EventSubOptions options_for(const twitch::testing::FakeTwitch& fake) {
  twitch::EventSubOptions options;
  // The fake signs with its own authority, so the session must be given that bundle for the TLS
  // handshake to succeed.
  options.ca_bundle = fake.authority().bundle();
  return options;
}

void eventsub_burst(benchmark::State& state) {
  auto folder = fresh_folder("eventsub");
  auto s = ::bench::start_bench_engine(folder);
  if (!s.engine) {
    state.SkipWithError("the engine didn't start");
    return;
  }
  BurstingTwitch twitch;
  auto session = async::spawn_abortable(
      s.engine->executor(), "EventSub under load",
      twitch::run_eventsub_session("100", twitch.fake().endpoints().eventsub_url, twitch.fake().helix(),
                                   s.engine->events().sender(), options_for(twitch.fake())));
  // One request for the WebSocket plus one subscription for each topic: with 5 topics the wait
  // would be for 6 requests.
  const std::size_t ready = 1 + twitch::eventsub_topics().size();
  if (!twitch.fake().server().wait_for_requests(ready, 10s)) {
    state.SkipWithError("the session didn't subscribe");
    session.abort();
    ::bench::stop_bench_engine(s, folder);
    return;
  }
  std::this_thread::sleep_for(200ms);  // the "connected" report passes before the first burst
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> frames;
    frames.reserve(kBurst);
    for (int i = 0; i < kBurst; ++i) frames.push_back(chat_notification(round, i));
    ++round;
    // The subscription is opened before the burst is sent, or early frames could go out with no
    // one listening and the wait would fall short of kBurst.
    auto rx = s.engine->bus().subscribe_live();
    state.ResumeTiming();
    twitch.send(std::move(frames));
    (void)async::block_on(s.runtime->executor(), wait_events(std::move(rx), kBurst));
  }
  // The rate uses the unpaused time: 10 bursts of 1,000 in 0.5 s would show 20,000 events per
  // second.
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBurst, benchmark::Counter::kIsRate);
  session.abort();
  ::bench::stop_bench_engine(s, folder);
}

void intake_burst(benchmark::State& state) {
  auto folder = fresh_folder("intake");
  auto s = ::bench::start_bench_engine(folder);
  if (!s.engine) {
    state.SkipWithError("the engine didn't start");
    return;
  }
  int round = 1'000'000;  // ids apart from the other run's
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<core::Event> events;
    events.reserve(kBurst);
    // One timestamp serves the whole burst, so reading the clock is not repeated for each event.
    const auto now = base::now_unix_ms();
    for (int i = 0; i < kBurst; ++i) {
      auto body = json::parse_value(chat_event(round, i));
      // Parsing and mapping happen while the clock is paused, which leaves intake and the live bus
      // as the timed work.
      events.push_back(twitch::event_from_notification(
          "channel.chat.message", "n-" + std::to_string(round) + "-" + std::to_string(i), *body, now));
    }
    ++round;
    auto rx = s.engine->bus().subscribe_live();
    state.ResumeTiming();
    // The producer runs as its own task, so the wait below can read frames while events are still
    // being pushed.
    async::spawn(s.runtime->executor(), "producer", push_all(s.engine, std::move(events)));
    (void)async::block_on(s.runtime->executor(), wait_events(std::move(rx), kBurst));
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBurst, benchmark::Counter::kIsRate);
  ::bench::stop_bench_engine(s, folder);
}

// Six characters skip "VmRSS:", then stol passes over the blanks and stops before the unit:
// "VmRSS:   5120 kB" gives 5120. The result is 0 if the line isn't found.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// Accounts connected at once; the heap and resident growth divided among them.
// The fake's own side of each connection (its thread and TLS state) lives in
// this process too, so the figures are an upper bound.
void memory_per_platform(benchmark::State& state) {
  constexpr int kAccounts = 20;
  auto folder = fresh_folder("memory");
  auto s = ::bench::start_bench_engine(folder);
  if (!s.engine) {
    state.SkipWithError("the engine didn't start");
    return;
  }
  BurstingTwitch twitch;
  double heap_per = 0;
  double rss_per = 0;
  for (auto _ : state) {
    // The starting figures are read after the engine and the fake are up, so their fixed cost
    // stays out of the growth.
    const auto heap_before = static_cast<double>(::mallinfo2().uordblks);
    const auto rss_before = static_cast<double>(resident_kib());
    std::vector<async::AbortHandle> sessions;
    for (int i = 0; i < kAccounts; ++i) {
      sessions.push_back(async::spawn_abortable(
          s.engine->executor(), "EventSub account",
          twitch::run_eventsub_session(std::to_string(100 + i), twitch.fake().endpoints().eventsub_url,
                                       twitch.fake().helix(), s.engine->events().sender(), options_for(twitch.fake()))));
    }
    const std::size_t ready = kAccounts * (1 + twitch::eventsub_topics().size());
    if (!twitch.fake().server().wait_for_requests(ready, 20s)) state.SkipWithError("the sessions didn't subscribe");
    std::this_thread::sleep_for(300ms);
    // uordblks is in bytes and VmRSS in KiB, so the heap figure alone is divided by 1024:
    // 4,096,000 bytes over 20 accounts is 200 KiB each.
    heap_per = (static_cast<double>(::mallinfo2().uordblks) - heap_before) / kAccounts / 1024.0;
    rss_per = (static_cast<double>(resident_kib()) - rss_before) / kAccounts;
    // The sessions are ended after both readings, since their memory has to be still held when it
    // is measured.
    for (auto& h : sessions) h.abort();
  }
  state.counters["heap_kib_per_account"] = heap_per;
  state.counters["rss_kib_per_account"] = rss_per;
  ::bench::stop_bench_engine(s, folder);
}

// The work runs on other threads, so wall time is used; the benchmark thread's own CPU time would
// miss it.
BENCHMARK(eventsub_burst)->Name("chat_burst_1000/eventsub")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(intake_burst)->Name("chat_burst_1000/intake")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(memory_per_platform)->Name("connected_twitch_accounts_20")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The paired names include the "/iterations:10/real_time" endings that the registrations produce,
// so changing Iterations or UseRealTime means changing these strings.
int main(int argc, char** argv) {
  // The ratio printed is intake time / EventSub time: the goal is at least
  // 0.77 (the connector costs at most 1.3 times the intake alone).
  return bench::run_with_ratios(
      argc, argv, {{"chat_burst_1000/eventsub/iterations:10/real_time", "chat_burst_1000/intake/iterations:10/real_time"}});
}
