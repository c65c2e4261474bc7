// Destinations the Studio sends itself: the start asks the Studio host for a
// direct output and says why when it can't; the watch carries the Studio's
// answers into the destination's status once a second, and closes the output
// when told to stop or when the Studio no longer knows it.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/direct_output_watch.hpp"
#include "engine/golive_tasks/loop/start_destination.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace ds = golive::destination_state;

// Text that doesn't parse fails the test but still gives back a null value, so the remaining cases
// run instead of dereferencing an empty result.
json::Value json_of(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : json::Value();
}

// A Studio that answers what the test scripts: opens, then one status answer
// per ask (null once they run out), and counts the closes.
class DirectHost final : public studio::StudioHost {
 public:
  // A value, even the null one held here by default, means the open succeeded. A test makes the
  // open fail by assigning std::unexpected with the error text.
  studio::HostResult<json::Value> open_answer = json::Value();
  std::deque<studio::HostResult<json::Value>> statuses;

  std::string debug_form() const override { return "DirectHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  studio::HostTask<json::Value> open_direct_output(std::string name, std::string url, std::string key,
                                                   bool simulcast) override {
    // The mutex is there because the watch calls the host from the engine's tasks while the test
    // thread reads the records.
    std::lock_guard lock(mutex_);
    // Recorded before the answer goes out, so an open that is refused counts as an ask too.
    opened_.emplace_back(std::move(name), std::move(url), std::move(key), simulcast);
    co_return open_answer;
  }
  studio::HostTask<json::Value> direct_output_status(std::string) override {
    std::lock_guard lock(mutex_);
    ++asked_;
    // Null comes back only while nothing is scripted, because the last scripted answer is never
    // popped. A test that scripts nothing therefore gets a watch that ends at its first ask.
    if (statuses.empty()) co_return json::Value();
    auto next = statuses.front();
    if (statuses.size() > 1) statuses.pop_front();  // the last answer holds
    co_return next;
  }
  studio::HostTask<json::Value> close_direct_output(std::string name) override {
    std::lock_guard lock(mutex_);
    closed_.push_back(std::move(name));
    co_return json::Value();
  }

  // Replaces whatever was queued. With answers A and B the watch reads A, B, B, B and so on, so a
  // script ending in null tells the watch to close, and one ending in a live answer keeps it
  // running until it is stopped.
  void script(std::vector<studio::HostResult<json::Value>> answers) {
    std::lock_guard lock(mutex_);
    statuses.assign(answers.begin(), answers.end());
  }
  // Returns a copy taken under the lock, so the test can look through it while a watch is still
  // calling the host.
  std::vector<std::tuple<std::string, std::string, std::string, bool>> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::vector<std::string> closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  int asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::tuple<std::string, std::string, std::string, bool>> opened_;
  std::vector<std::string> closed_;
  int asked_ = 0;
};

TEST(DirectStatusReading, TheStudiosAnswerBecomesTheDestinationsStatus) {
  struct Case {
    const char* answer;
    std::uint64_t last_bytes;
    golive::DestinationState state;
    std::uint32_t kbps;
    std::uint64_t dropped;
    std::optional<golive::LinkStats> link;
  };
  // The rate is the growth in bytes divided by 125, as the asks are one second apart: 250000 after
  // 125000 gives 125000 / 125 = 1000 kbit/s. The round trip is rounded to whole milliseconds, 12.4
  // to 12. The last row grows by far more than 32 bits of kbit/s can hold and stops at 4294967295.
  const Case cases[] = {
      {R"({"active":true,"bytes":250000,"dropped":3,"link":{"rtt_ms":12.4,"lost_pct":0.5,"resent_pct":1,"x":0}})",
       125000, ds::Live{}, 1000, 3, golive::LinkStats{12, 0.5F, 1.0F}},
      {R"({"active":false,"bytes":100,"link":[40,0,2.5]})", 0, ds::Connecting{}, 0, 0, golive::LinkStats{40, 0, 2.5F}},
      // A byte count that went down: the output was reopened.
      {R"({"active":true,"bytes":1000})", 5000, ds::Live{}, 0, 0, std::nullopt},
      {R"({"reconnecting":true,"active":true})", 0,
       ds::Reconnecting{.reason = std::string(kDirectReconnectingReason)}, 0, 0, std::nullopt},
      {R"({"reconnecting":true,"reason":"The connection to x broke."})", 0,
       ds::Reconnecting{.reason = "The connection to x broke."}, 0, 0, std::nullopt},
      {R"({"failed":true,"reconnecting":true,"attempts":6,"detail":"d","refused":true})", 0,
       ds::Failed{.reason = std::string(kDirectFailedReason), .detail = "d", .attempts = 6, .refused = true}, 0, 0,
       std::nullopt},
      {R"({"failed":true,"reason":"No.","attempts":-1})", 0, ds::Failed{.reason = "No."}, 0, 0, std::nullopt},
      // Members of another type count as absent; a malformed link only leaves the link out.
      {R"({"active":"yes","bytes":"9","dropped":-2,"link":{"rtt_ms":1,"lost_pct":2}})", 0, ds::Connecting{}, 0, 0,
       std::nullopt},
      {R"({"active":true,"link":[1,2]})", 0, ds::Live{}, 0, 0, std::nullopt},
      {R"({"active":true,"link":[1,"2",3]})", 0, ds::Live{}, 0, 0, std::nullopt},
      {R"({"bytes":18446744073709551615})", 0, ds::Connecting{}, 4294967295U, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    // A copy per case, because the reader overwrites its reference and the table is const.
    std::uint64_t last = c.last_bytes;
    const auto r = read_direct_status(json_of(c.answer), last);
    EXPECT_EQ(r.state, c.state) << c.answer;
    EXPECT_EQ(r.kbps, c.kbps) << c.answer;
    EXPECT_EQ(r.dropped, c.dropped) << c.answer;
    EXPECT_EQ(r.link, c.link) << c.answer;
    // Works out the expected reference apart from the reader: a missing count, or one of another
    // type such as "9", leaves 0 behind, even when the reference before was higher.
    const auto bytes = json_of(c.answer).contains("bytes") && json_of(c.answer)["bytes"].is_number_unsigned()
                           ? json_of(c.answer)["bytes"].get<std::uint64_t>()
                           : 0;
    EXPECT_EQ(last, bytes) << "the answer's count is the next reference: " << c.answer;
  }
}

// Three destinations that go out through the Studio: one SRT and two WHIP. The two WHIP ones both
// have simulcast on and differ only in id and canvas, so a difference in what they ask the host
// for can only come from the canvas.
class DirectDestinationStart : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    golive::GoLiveConfig config;
    golive::DestinationConfig srt{.id = "srt", .kind = golive::DestinationKind::Custom,
                                  .url = "srt://127.0.0.1:9000", .enabled = true};
    golive::DestinationConfig whip{.id = "whip", .kind = golive::DestinationKind::Custom,
                                   .url = "https://whip.example/endpoint", .enabled = true};
    golive::DestinationConfig whip_vertical = whip;
    whip_vertical.id = "whip_v";
    whip_vertical.canvas = golive::DestinationCanvas::Vertical;
    config.destinations = {srt, whip, whip_vertical};
    config.advanced.per["whip"].simulcast = true;
    config.advanced.per["whip_v"].simulcast = true;
    set_golive_config(engine_->golive(), config);
  }

  // Runs one start to its end on the test thread, under the go-live lock whose guard
  // start_destination takes. When it returns, the host's records and the running entry can be
  // checked, while the watch it began goes on in the background.
  void start(const std::string& id) {
    auto config = golive_config_clone(engine_->golive());
    const auto* d = find_destination(config, id);
    ASSERT_NE(d, nullptr);
    // The lambda captures nothing and takes its values as parameters, since a coroutine copies its
    // parameters into its own frame but would only refer to captures inside the lambda object.
    auto body = [](EngineRef engine, golive::DestinationConfig d) -> async::Task<void> {
      auto guard = co_await engine->golive().golive_lock.lock();
      co_await start_destination(engine, guard, std::move(d));
    };
    run(body(engine_, *d));
  }

  // Copies the status out while the running map is held, so the entry may be removed right after.
  // No value means that there is no entry, which is how a test sees that a watch took itself out.
  std::optional<golive::DestinationStatus> status_of(const std::string& id) {
    return engine_->golive().running.update([&](auto& running) -> std::optional<golive::DestinationStatus> {
      auto it = running.find(id);
      if (it == running.end()) return std::nullopt;
      return it->second.status.get();
    });
  }

  template <class F>
  bool wait_until(F done, std::chrono::milliseconds limit = 10s) {
    // The condition is checked before the deadline, so it gets at least one try whatever the limit
    // is.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // Shared with the engine and each watch, which hold it as long as they need it.
  std::shared_ptr<DirectHost> host_ = std::make_shared<DirectHost>();
};

TEST_F(DirectDestinationStart, AStudioThatCantSendItSaysWhy) {
  struct Case {
    bool host;
    std::string error;
    std::string sentence;
  };
  const Case cases[] = {
      {false, "", std::string(kDirectNeedsStudio)},
      {true, "The Studio isn't streaming.", std::string(kDirectNeedsStudio)},
      {true, "", std::string(kDirectNeedsStudio)},
      {true, "url: an srt://, rist:// or https:// (WHIP) address.",
       "Couldn't start: url: an srt://, rist:// or https:// (WHIP) address."},
  };
  // The case without a host has to come first: once set, the host stays for the later ones, and
  // each of those only swaps the answer. An empty error and the not-streaming one both give the
  // general sentence, while another error is shown after "Couldn't start: ".
  for (const auto& c : cases) {
    if (c.host) {
      host_->open_answer = std::unexpected(c.error);
      set_studio_host(*engine_, host_);
    }
    base::testing::LogCapture logs;
    start("srt");
    EXPECT_EQ(engine_->golive().start_blocked_reasons.get().at("srt"), c.sentence) << c.error;
    EXPECT_TRUE(logs.contains("Go live: a direct destination can't start dest=srt reason=" + c.sentence)) << c.error;
    EXPECT_TRUE(engine_->golive().running.get().empty()) << c.error;
  }
}

TEST_F(DirectDestinationStart, AnOpenedOutputRunsOnMainAndItsWatchFollowsTheStudio) {
  ASSERT_TRUE(engine_->secrets().set("golive_dest_srt", "stream-key"));
  // An old failure and an old reason are planted first, so that finding both empty afterwards
  // proves the start cleared them.
  engine_->golive().failed_ids.update([](auto& ids) { ids.insert("srt"); });
  engine_->golive().start_blocked_reasons.update([](auto& r) { r["srt"] = "older"; });
  // The second answer repeats for good. Its first reading is 125000 bytes after 0, so 1000 kbit/s,
  // and each later one finds the same count and reads 0.
  host_->script({json::Value{{"active", false}}, json::Value{{"active", true}, {"bytes", 125000U}}});
  set_studio_host(*engine_, host_);
  start("srt");

  ASSERT_EQ(host_->opened().size(), 1U);
  EXPECT_EQ(host_->opened()[0], std::make_tuple(std::string("srt"), std::string("srt://127.0.0.1:9000"),
                                                std::string("stream-key"), false));
  EXPECT_TRUE(engine_->golive().failed_ids.get().empty());
  EXPECT_TRUE(engine_->golive().start_blocked_reasons.get().empty());
  {
    auto running = engine_->golive().running.update([](auto& r) {
      const auto& e = r.at("srt");
      return std::make_tuple(e.group, e.light, e.task.has_value());
    });
    EXPECT_EQ(std::get<0>(running), "main");
    EXPECT_FALSE(std::get<1>(running));
  }
  // The rate of 1000 lasts only until the next ask, about a second. Polling every 10 ms catches
  // it, where a single late look would read 0.
  EXPECT_TRUE(wait_until([&] {
    auto s = status_of("srt");
    return s && std::holds_alternative<ds::Live>(s->state) && s->kbps == 1000;
  })) << "the Studio's answers reach the destination's status";
  const auto live_since = status_of("srt")->since_ms;
  const int asked = host_->asked();
  // Two more asks are needed, not one: the watch stores an answer before it asks again, so by the
  // second ask the unchanged byte count has surely reached the status and the rate of 0 can be
  // checked.
  EXPECT_TRUE(wait_until([&] { return host_->asked() >= asked + 2; }, 5s)) << "asked again every second";
  EXPECT_EQ(status_of("srt")->since_ms, live_since) << "the same kind of state keeps its start";
  EXPECT_EQ(status_of("srt")->kbps, 0U) << "no new bytes";

  // Taken out and stopped as the reconcile does: the watch closes the output and ends.
  auto entry = engine_->golive().running.update([](auto& r) {
    auto e = std::move(r.at("srt"));
    r.erase("srt");
    return e;
  });
  fire_signal(entry.stop);
  ASSERT_TRUE(entry.task);
  // The wait comes before the look at the closes, because the watch closes the output as part of
  // its ending.
  EXPECT_TRUE(entry.task->handle.wait_until_finished(5s));
  EXPECT_EQ(host_->closed(), std::vector<std::string>{"srt"});
}

TEST_F(DirectDestinationStart, AnOutputTheStudioForgotIsClosedAndTakenOut) {
  host_->script({json::Value{{"active", true}}, json::Value()});
  set_studio_host(*engine_, host_);
  start("srt");
  // The close is answered before the entry is erased, so an empty map means the close is already
  // on record and needs no wait of its own.
  EXPECT_TRUE(wait_until([&] { return engine_->golive().running.get().empty(); }))
      << "a null answer ends the watch, which removes its own entry";
  EXPECT_EQ(host_->closed(), std::vector<std::string>{"srt"});
}

TEST_F(DirectDestinationStart, WhipOnTheMainPictureAsksForTheLighterStream) {
  set_studio_host(*engine_, host_);
  // Nothing is scripted, so each watch gets null at its first ask and ends. What was asked of the
  // host at the open stays on record, in the order of the starts.
  for (const char* id : {"whip", "whip_v"}) start(id);
  const auto opened = host_->opened();
  ASSERT_EQ(opened.size(), 2U);
  EXPECT_TRUE(std::get<3>(opened[0])) << "main picture, simulcast on";
  EXPECT_FALSE(std::get<3>(opened[1])) << "the vertical picture has no lighter stream";
  EXPECT_EQ(std::get<2>(opened[0]), "") << "no stored key: the empty one";
  // The script ran out: both watches end by themselves.
  EXPECT_TRUE(wait_until([&] { return engine_->golive().running.get().empty(); }));
}

TEST_F(DirectDestinationStart, ARestartWaitsForTheOldWatchSoItsCloseMissesTheNewOutput) {
  // The one live answer repeats, so the first watch can't end by itself. The single close seen
  // below can only come from the restart.
  host_->script({json::Value{{"active", true}}});
  set_studio_host(*engine_, host_);
  start("srt");
  start("srt");  // replaces the entry: the old watch is stopped and handed to closing
  EXPECT_EQ(host_->opened().size(), 2U);
  EXPECT_EQ(host_->closed(), std::vector<std::string>{"srt"}) << "the old watch closed before the second open";
  // The old watch finishes under the same id but with its own mark, so it must leave the new entry
  // in place.
  ASSERT_TRUE(status_of("srt"));
  auto entry = engine_->golive().running.update([](auto& r) {
    auto e = std::move(r.at("srt"));
    r.erase("srt");
    return e;
  });
  // The second watch would go on asking for good, so the test stops it and waits before the
  // fixture is torn down.
  fire_signal(entry.stop);
  EXPECT_TRUE(entry.task->handle.wait_until_finished(5s));
}

}  // namespace
}  // namespace corvalith::engine
