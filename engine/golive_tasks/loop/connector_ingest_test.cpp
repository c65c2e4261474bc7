/*
 * Checks how ingest questions are shared, answered, replaced and cancelled, and what push target
 * comes out of them. `ScriptedTwitch` counts each question as it is asked and holds the answer
 * until `open`, which lets a test look at the registrations while a task is surely still running.
 * The fixture's `connect` installs such a connector in the engine, and `answer` waits for the
 * outcome with a time limit. `YoutubeIngest` installs the YouTube connector instead, talking to a
 * fake platform whose streams and broadcasts the tests fill first and inspect afterwards.
 */
#include "engine/golive_tasks/loop/connector_ingest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "base/async/first_of.hpp"
#include "base/testing/log_capture.hpp"
#include "base/time.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"
#include "engine/testing/test_engine.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/testing/fake_live_channel.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace CE = core::connector_error;
using golive::DestinationCanvas;

enum class Mode { Answer, Fail, Throw };

// Twitch as its connector answers the two ingest questions, each held until the gate opens.
class ScriptedTwitch final : public connector::testing::IdleConnector {
 public:
  explicit ScriptedTwitch(Mode mode = Mode::Answer)
      : IdleConnector(core::Platform::Twitch, "ScriptedTwitch"), mode_(mode) {
    // The gate is a watched value and not a one-time event: once `open` has sent true, questions
    // asked later pass without waiting.
    auto [tx, rx] = async::watch(false);
    gate_tx_ = std::move(tx);
    gate_ = std::move(rx);
  }
  void open() { gate_tx_.send(true); }
  std::atomic<int> main_calls{0};
  std::atomic<int> vertical_calls{0};

  connector::Op<connector::IngestTarget> prepare_ingest() override {
    // Counted in the plain call, before the coroutine waits at the gate, so a count of 1 shows the
    // task has reached the connector while its answer is still held back.
    ++main_calls;
    return answer({"rtmp://127.0.0.1:1935/app", "main-key", std::nullopt, std::nullopt});
  }
  connector::Op<connector::IngestTarget> vertical_ingest() override {
    ++vertical_calls;
    return answer({"rtmp://127.0.0.1:1935/vertical", "vertical-key", std::nullopt, std::nullopt});
  }

 private:
  connector::Op<connector::IngestTarget> answer(connector::IngestTarget target) {
    auto gate = gate_;
    while (!gate.get()) {
      if (!co_await gate.changed()) break;
    }
    if (mode_ == Mode::Throw) throw std::runtime_error("the connector broke");
    if (mode_ == Mode::Fail) co_return std::unexpected(CE::Refused{core::Platform::Twitch, "no stream today"});
    co_return target;
  }

  Mode mode_;
  async::WatchSender<bool> gate_tx_;
  async::WatchReceiver<bool> gate_;
};

template <class Ok>
bool wait_until(Ok ok, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ok()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

golive::DestinationConfig twitch_destination(DestinationCanvas canvas) {
  golive::DestinationConfig d;
  d.id = "tw";
  d.kind = golive::DestinationKind::Twitch;
  d.enabled = true;
  d.canvas = canvas;
  return d;
}

class ConnectorIngest : public testing::EngineTest {
 protected:
  std::shared_ptr<ScriptedTwitch> connect(Mode mode = Mode::Answer) {
    auto twitch = std::make_shared<ScriptedTwitch>(mode);
    engine_->connectors().install(twitch, std::nullopt);
    return twitch;
  }
  IngestOutcome answer(async::WatchReceiver<IngestOutcome> rx) {
    // Two layers can fail: the outer one when 10 s pass, the inner one when the channel closes
    // without an answer. Either fails the test here and yields a default outcome, so the caller
    // has a value to go on with.
    auto got = run(async::with_timeout(wait_ingest_answer(std::move(rx)), 10s));
    EXPECT_TRUE(got && *got) << "an answer in time";
    return got && *got ? **got : IngestOutcome{};
  }
  std::size_t registrations() { return engine_->golive().ingest_tasks.read([](const auto& t) { return t.size(); }); }
  connector::IngestTarget ready(const IngestOutcome& o) {
    const auto* r = std::get_if<ingest_outcome::Ready>(&o);
    EXPECT_TRUE(r);
    return r ? r->info : connector::IngestTarget{};
  }
};

TEST_F(ConnectorIngest, DestinationsOfOnePlatformAndPictureShareOneAnswer) {
  auto twitch = connect();
  auto first = join_ingest_task(engine_, core::Platform::Twitch, DestinationCanvas::Main, twitch);
  auto second = join_ingest_task(engine_, core::Platform::Twitch, DestinationCanvas::Main, twitch);
  // The gate is still shut, so the task can't have finished and removed the entry; one entry for
  // two joins shows the second found the first.
  EXPECT_EQ(registrations(), 1u);
  ASSERT_TRUE(wait_until([&] { return twitch->main_calls.load() == 1; }));
  twitch->open();
  EXPECT_EQ(ready(answer(first)).key, "main-key");
  EXPECT_EQ(ready(answer(second)).key, "main-key");
  EXPECT_EQ(twitch->main_calls.load(), 1) << "the platform is asked once";
  EXPECT_EQ(twitch->vertical_calls.load(), 0);
  EXPECT_EQ(registrations(), 0u) << "the task unregisters before it answers";
}

TEST_F(ConnectorIngest, EachPictureAsksItsOwnQuestionAndTheAnswerBecomesThePushTarget) {
  auto twitch = connect();
  twitch->open();
  struct Case {
    DestinationCanvas canvas;
    const char* path;
    const char* key;
  };
  for (const Case& c : {Case{DestinationCanvas::Main, "app", "main-key"}, Case{DestinationCanvas::Vertical, "vertical", "vertical-key"}}) {
    auto target = run(resolve_push_target(engine_, twitch_destination(c.canvas)));
    ASSERT_TRUE(target) << target.error();
    EXPECT_EQ(target->main.path, c.path);
    EXPECT_EQ(target->stream_key, c.key);
  }
  EXPECT_EQ(twitch->main_calls.load(), 1);
  EXPECT_EQ(twitch->vertical_calls.load(), 1);
}

TEST_F(ConnectorIngest, AFailureIsPassedOnAndABrokenConnectorIsLostWithOneErrorLine) {
  struct Case {
    Mode mode;
    const char* sentence;
    std::size_t error_lines;
  };
  const Case cases[] = {
      {Mode::Fail, "Twitch refused to start the stream: no stream today", 0},
      {Mode::Throw, "Twitch ran into an unexpected error while preparing the stream. Try again in a moment.", 1},
  };
  for (const auto& c : cases) {
    // Each round installs a new connector, opened at once. A refusal comes back as a value and
    // logs nothing, while the thrown `runtime_error` ends in the task's catch-all, which logs one
    // error line.
    auto twitch = connect(c.mode);
    twitch->open();
    base::testing::LogCapture logs;
    auto target = run(resolve_push_target(engine_, twitch_destination(DestinationCanvas::Vertical)));
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error(), c.sentence);
    EXPECT_EQ(logs.count("Go live: connector ingest task panicked platform=Twitch canvas=vertical"), c.error_lines);
    EXPECT_EQ(registrations(), 0u);
  }
}

// A signed-in YouTube channel served by a fake Data API.
class YoutubeIngest : public ConnectorIngest {
 protected:
  void SetUp() override {
    ConnectorIngest::SetUp();
    auto api = std::make_shared<youtube::Api>(
        connector::http::Client({.user_agent = "Corvalith/test", .ca_bundle = authority_.bundle()}),
        youtube::YoutubeEndpoints{"", "", google_.base() + "/youtube/v3", ""}, youtube::YoutubeApp{},
        youtube::YoutubeTokens{"access", "refresh", base::now_unix_ms() + 3'600'000}, nullptr);
    engine_->connectors().install(std::make_shared<youtube::YoutubeConnector>(api, std::make_shared<youtube::LiveCell>()),
                                  std::nullopt);
  }
  std::expected<golive::PushDestination, std::string> start_main() {
    golive::DestinationConfig d = twitch_destination(DestinationCanvas::Main);
    d.kind = golive::DestinationKind::Youtube;
    return run(resolve_push_target(engine_, d));
  }

  youtube::testing::FakeLiveChannel channel_;
  connector::testing::TestAuthority authority_;
  // Declared last because its handler answers from `channel_` and it is built with `authority_`:
  // members are destroyed in reverse, so both outlive it.
  connector::testing::FakePlatform google_{&authority_, [this](const auto& r) { return channel_.answer(r); }};
};

using youtube::testing::FakeLiveChannel;

TEST_F(YoutubeIngest, AYoutubeDestinationStreamsToTheKeyItsBroadcastIsBoundTo) {
  channel_.add_stream(FakeLiveChannel::stream("fixed", "Studio default", "1080p"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "fixed"));
  auto target = start_main();
  ASSERT_TRUE(target) << target.error();
  // The stream last in the fake's list counts as the destination's own. The broadcast began bound
  // to `fixed`; afterwards it must be bound to that last stream, and the key sent must be `key-`
  // followed by its id.
  const std::string own_key = channel_.streams().back()["id"].get<std::string>();
  EXPECT_EQ(channel_.broadcasts()[0]["contentDetails"]["boundStreamId"], own_key);
  EXPECT_EQ(target->stream_key, "key-" + own_key);
  EXPECT_EQ(target->main.url, "rtmps://a.rtmps.youtube.com/live2");
  EXPECT_TRUE(target->main.tls);
  ASSERT_TRUE(target->backup);
  EXPECT_EQ(target->backup->host, "b.rtmps.youtube.com");
}

TEST_F(YoutubeIngest, AKeyAServerOfYourOwnSendsTheVerticalPictureToStaysOutOfTheMainStream) {
  channel_.add_stream(FakeLiveChannel::stream("s1", "Main"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "s1"));
  golive::GoLiveConfig config;
  // This destination sends its vertical picture with the key stored below, `key-s1`, which by the
  // fake's pattern belongs to stream `s1`, the one the broadcast is bound to.
  golive::DestinationConfig phone{.id = "phone", .kind = golive::DestinationKind::Custom,
                                  .url = "rtmps://a.rtmps.youtube.com/live2", .canvas = DestinationCanvas::Vertical};
  config.destinations.push_back(phone);
  set_golive_config(engine_->golive(), config);
  ASSERT_TRUE(engine_->secrets().set(std::string(kDestinationKeyPrefix) + "phone", "key-s1"));
  auto target = start_main();
  ASSERT_TRUE(target) << target.error();
  // Reusing `s1` would put both pictures on one key, so the last stream must be another one,
  // titled `Corvalith`.
  EXPECT_NE(target->stream_key, "key-s1");
  EXPECT_EQ(channel_.streams().back()["snippet"]["title"], "Corvalith");
}

TEST_F(ConnectorIngest, AnOlderTaskLeavesANewerRegistrationAlone) {
  auto before = connect();
  auto old_rx = join_ingest_task(engine_, core::Platform::Twitch, DestinationCanvas::Main, before);
  // The older task is now held at its gate, so the second join meets an entry that is recent but
  // made for another connector.
  ASSERT_TRUE(wait_until([&] { return before->main_calls.load() == 1; }));
  // A new sign-in: a registration for another connector instance isn't reused.
  auto after = connect();
  auto new_rx = join_ingest_task(engine_, core::Platform::Twitch, DestinationCanvas::Main, after);
  ASSERT_TRUE(wait_until([&] { return after->main_calls.load() == 1; }));
  // Only the older gate opens. That task finds a different channel under its key, leaves the entry
  // and still sends to its own channel.
  before->open();
  EXPECT_EQ(ready(answer(old_rx)).key, "main-key") << "the older task still answers its own waiters";
  EXPECT_EQ(registrations(), 1u);
  EXPECT_EQ(engine_->golive().ingest_tasks.read([](const auto& t) { return t.begin()->second.connector; }),
            connector::ConnectorHandle(after));
  after->open();
  ready(answer(new_rx));
  EXPECT_EQ(registrations(), 0u);
}

TEST_F(ConnectorIngest, ACancelledTaskIsLostAndWakesItsWaiters) {
  auto twitch = connect();
  // The task is spawned by hand, without a registration, to get a handle that can abort it.
  auto channel = std::make_shared<async::WatchSender<IngestOutcome>>(async::watch(IngestOutcome{}).first);
  auto rx = channel->subscribe();
  base::testing::LogCapture logs;
  auto task = async::spawn_abortable(
      runtime_.executor(), "ingest",
      connector_ingest_task(twitch, core::Platform::Twitch, DestinationCanvas::Vertical, engine_, channel));
  // The test lets go of its sender, leaving the task's as the last; a task that ended without
  // sending would show up as closed, not lost.
  channel.reset();
  ASSERT_TRUE(wait_until([&] { return twitch->vertical_calls.load() == 1; }));
  // The count was waited for first, so the abort comes after the task has asked the connector,
  // inside the try block, with the gate still shut.
  task.abort();
  ASSERT_TRUE(task.wait_until_finished(10s));
  EXPECT_TRUE(std::holds_alternative<ingest_outcome::Lost>(answer(rx)));
  EXPECT_EQ(logs.count("Go live: connector ingest task cancelled platform=Twitch canvas=vertical error="), 1u);
}

}  // namespace
}  // namespace corvalith::engine
