// Where a pushed destination sends: a custom server's address and stored key,
// a platform's answer with the user's server in its place, Twitch's enhanced
// broadcasting address, the backup kept only when it reads, and the waits a
// stop of the Studio's stream cuts short.
#include "engine/golive_tasks/reach/push_target.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/connector_ingest.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
using golive::DestinationCanvas;
using golive::DestinationKind;

// Twitch answering one ingest target once its gate is open; `on_ask` runs as it is asked.
class ScriptedTwitch final : public connector::testing::IdleConnector {
 public:
  // With `open` false the gate starts shut and an ask stays suspended until `open()` sends true;
  // the default answers at once.
  explicit ScriptedTwitch(connector::IngestTarget target, bool open = true)
      : IdleConnector(core::Platform::Twitch, "ScriptedTwitch"), target_(std::move(target)) {
    auto [tx, rx] = async::watch(open);
    gate_tx_ = std::move(tx);
    gate_ = std::move(rx);
  }
  void open() { gate_tx_.send(true); }
  std::function<void()> on_ask;
  std::atomic<int> asked{0};
  std::atomic<int> keys_given{0};

  // `asked` and `on_ask` come before the wait, so a test sees an ask that never got its answer,
  // and `on_ask` can act while the caller is already waiting. The receiver is copied because each
  // ask waits on its own. If `changed()` returns false the loop ends and the target is returned
  // all the same.
  connector::Op<connector::IngestTarget> prepare_ingest() override {
    ++asked;
    if (on_ask) on_ask();
    auto gate = gate_;
    while (!gate.get()) {
      if (!co_await gate.changed()) break;
    }
    co_return target_;
  }
  // Shares the gate, the counter and the target with the main picture, so `asked` counts both
  // kinds of ask.
  connector::Op<connector::IngestTarget> vertical_ingest() override { return prepare_ingest(); }
  // The keys are dropped; only the number of times they were handed over matters to the tests.
  void set_name_list(std::vector<std::string> /*keys*/) override { ++keys_given; }

 private:
  connector::IngestTarget target_;
  async::WatchSender<bool> gate_tx_;
  async::WatchReceiver<bool> gate_;
};

// The id decides which secret is read: `c_1` for a custom server gives `golive_dest_c_1`. Each
// other kind gets `tw`, the id the advanced entry and the key note are looked up under.
golive::DestinationConfig destination(DestinationKind kind, DestinationCanvas canvas = DestinationCanvas::Main) {
  golive::DestinationConfig d;
  d.id = kind == DestinationKind::Custom ? "c_1" : "tw";
  d.kind = kind;
  d.enabled = true;
  d.canvas = canvas;
  return d;
}

// `extra` is the address that becomes the backup, and `key_note` is the text expected in the
// go-live state under the destination's id.
connector::IngestTarget twitch_answer() {
  return {.server = "rtmp://ingest.example/app",
          .key = "platform-key",
          .extra = "rtmp://backup.example/app",
          .label = std::nullopt,
          .key_note = "This key is shared with the Studio's vertical stream."};
}

class PushTarget : public testing::EngineTest {
 protected:
  // Returns the connector so a test can still open its gate and read its counters once installed.
  // Calling it again in the same test puts the new answer in place of the old one.
  std::shared_ptr<ScriptedTwitch> connect(connector::IngestTarget target = twitch_answer(), bool open = true) {
    auto twitch = std::make_shared<ScriptedTwitch>(std::move(target), open);
    engine_->connectors().install(twitch, std::nullopt);
    return twitch;
  }
  std::expected<golive::PushDestination, std::string> resolve(golive::DestinationConfig d) {
    return run(resolve_push_target(engine_, std::move(d)));
  }
  // Replaces the destination's whole advanced entry, so fields not set in `per` go back to their
  // defaults.
  void set_per(const std::string& id, golive::DestAdvanced per) {
    engine_->golive().config.update([&](golive::GoLiveConfig& c) { c.advanced.per[id] = per; });
  }
  std::optional<std::string> key_note(const std::string& id) {
    const auto notes = engine_->golive().key_notes.get();
    auto it = notes.find(id);
    if (it == notes.end()) return std::nullopt;
    return it->second;
  }
};

// A stored key that is empty and a key that isn't stored are different cases: the first is passed
// on as it is, the second refuses the start with a sentence for the user. A missing address
// refuses it even when the key is there.
TEST_F(PushTarget, ACustomServerTakesItsStoredKeyEvenAnEmptyOne) {
  auto d = destination(DestinationKind::Custom);
  d.url = "rtmp://own.example/live";
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> url;
    std::expected<std::string, std::string> want;  // the key, or the refusal
  };
  const Case cases[] = {
      {"", d.url, ""},
      {"own-key", d.url, "own-key"},
      {std::nullopt, d.url, std::unexpected("This server's stream key is missing: remove it and add it again.")},
      {"own-key", std::nullopt, std::unexpected("This server has no address.")},
  };
  for (const auto& c : cases) {
    (void)engine_->secrets().remove("golive_dest_c_1");
    // The secret was removed just above, so a case with nothing stored can't pick up the key set
    // by the case before it.
    if (c.stored) {
      ASSERT_TRUE(engine_->secrets().set("golive_dest_c_1", *c.stored));
    }
    d.url = c.url;
    const auto got = resolve(d);
    if (!c.want) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.want.error());
      continue;
    }
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->stream_key, *c.want);
    EXPECT_EQ(got->main.host, "own.example");
    EXPECT_FALSE(got->backup);
  }
}

TEST_F(PushTarget, ThePlatformsAnswerWithItsBackupOrTheUsersServerInstead) {
  connect();
  auto target = resolve(destination(DestinationKind::Twitch));
  ASSERT_TRUE(target) << target.error();
  EXPECT_EQ(target->main.host, "ingest.example");
  EXPECT_EQ(target->stream_key, "platform-key");
  ASSERT_TRUE(target->backup);
  EXPECT_EQ(target->backup->host, "backup.example");
  EXPECT_EQ(key_note("tw"), "This key is shared with the Studio's vertical stream.");

  // A later answer without a note takes the old note away; the user's server drops the backup.
  auto plain = twitch_answer();
  plain.key_note.reset();
  connect(plain);
  // Only the server is the user's here; the key still comes from the platform, as the checks below
  // show.
  set_per("tw", golive::DestAdvanced{.server = "rtmp://other-region.example/app"});
  target = resolve(destination(DestinationKind::Twitch));
  ASSERT_TRUE(target) << target.error();
  EXPECT_EQ(target->main.host, "other-region.example");
  EXPECT_EQ(target->stream_key, "platform-key");
  EXPECT_FALSE(target->backup);
  EXPECT_EQ(key_note("tw"), std::nullopt);
}

TEST_F(PushTarget, ABackupThatDoesntReadIsLeftOutAndABadMainServerRefused) {
  struct Case {
    const char* server;
    const char* backup;
    std::optional<const char*> refusal;
    bool backup_kept;
  };
  const Case cases[] = {
      {"rtmp://ingest.example/app", "srt://backup.example:9000", std::nullopt, false},
      {"rtmp://ingest.example/app", "rtmps://backup.example/app", std::nullopt, true},
      {"http://ingest.example/app", "rtmp://backup.example/app", "The server address must start with rtmp:// or rtmps://.",
       false},
      {"rtmp://ingest.example", "rtmp://backup.example/app",
       "The server address is missing the part after the host (for example /live).", false},
  };
  for (const auto& c : cases) {
    auto answer = twitch_answer();
    answer.server = c.server;
    answer.extra = c.backup;
    connect(answer);
    const auto got = resolve(destination(DestinationKind::Twitch));
    if (c.refusal) {
      ASSERT_FALSE(got) << c.server;
      EXPECT_EQ(got.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->backup.has_value(), c.backup_kept) << c.backup;
  }
}

TEST_F(PushTarget, EnhancedBroadcastingTakesTwitchsAddressOnTheMainPictureOnly) {
  connect();
  engine_->golive().twitch_eb_config.set(golive::twitch_eb::Config{.config_id = "cfg",
                                                                    .url = "rtmp://eb.example/app/eb-key",
                                                                    .qualities = {},
                                                                    .note = std::nullopt});
  struct Case {
    bool enhanced;
    DestinationCanvas canvas;
    const char* host;
    const char* key;
  };
  const Case cases[] = {
      {true, DestinationCanvas::Main, "eb.example", "eb-key"},
      {false, DestinationCanvas::Main, "ingest.example", "platform-key"},
      {true, DestinationCanvas::Vertical, "ingest.example", "platform-key"},
  };
  for (const auto& c : cases) {
    auto d = destination(DestinationKind::Twitch, c.canvas);
    d.enhanced = c.enhanced;
    const auto got = resolve(d);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->main.host, c.host);
    EXPECT_EQ(got->main.path, "app");
    EXPECT_EQ(got->stream_key, c.key);
    // The extra video tracks go with the enhanced address, not with the `enhanced` flag: the
    // vertical case has the flag set and still expects none.
    EXPECT_EQ(got->extra_video_tracks, std::string_view(c.host) == "eb.example") << "every quality goes to Twitch";
  }
  // Without a cached configuration the platform's answer stands.
  engine_->golive().twitch_eb_config.set(std::nullopt);
  auto d = destination(DestinationKind::Twitch);
  d.enhanced = true;
  const auto got = resolve(d);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->main.host, "ingest.example");
}

// The gate stays shut for the first two starts, so nothing but the go-live watch can end them.
TEST_F(PushTarget, StoppingTheStudiosStreamEndsTheWaitForThePlatform) {
  auto twitch = connect(twitch_answer(), false);
  GoLiveState& state = engine_->golive();
  state.studio_outputs_on.store(true);
  // Fires the watch from inside the ask, which makes sure the wait for the platform has begun
  // before the stop arrives.
  twitch->on_ask = [&state] { touch_golive_watch(state); };
  auto got = resolve(destination(DestinationKind::Twitch));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "The stream stopped before the platform answered.");

  // Fired already: the platform isn't asked again; a new session's cell lets it answer.
  twitch->on_ask = nullptr;
  got = resolve(destination(DestinationKind::Twitch));
  ASSERT_FALSE(got);
  // Still 1 after two starts: the second was refused on the fired watch before it reached the
  // connector.
  EXPECT_EQ(twitch->asked.load(), 1);
  renew_golive_watch(state);
  twitch->open();
  got = resolve(destination(DestinationKind::Twitch));
  ASSERT_TRUE(got) << got.error();
}

// A start that finds an ingest task running waits for that task's answer, and the vertical keys go
// to the connector only with a new ask.
TEST_F(PushTarget, ASecondStartJoinsTheRunningAskWithoutHandingTheKeysAgain) {
  auto twitch = connect(twitch_answer(), false);
  // Starts the ask directly rather than through `resolve_push_target`, so `keys_given` counts only
  // what the start under test hands over.
  auto first = join_ingest_task(engine_, core::Platform::Twitch, DestinationCanvas::Main, twitch);
  // The 50 ms let the start join while the gate is still shut. After opening it this side never
  // finishes, so the race can only be won by the start, which is index 0 below.
  auto opener = [](std::shared_ptr<ScriptedTwitch> t) -> async::Task<void> {
    co_await async::sleep_for(50ms);
    t->open();
    auto never = wait_forever();
    co_await std::move(never);
  };
  auto race = async::first_of(resolve_push_target(engine_, destination(DestinationKind::Twitch)), opener(twitch));
  auto got = run(std::move(race));
  ASSERT_EQ(got.index(), 0u);
  ASSERT_TRUE(std::get<0>(got)) << std::get<0>(got).error();
  EXPECT_EQ(std::get<0>(got)->stream_key, "platform-key");
  EXPECT_EQ(twitch->asked.load(), 1);
  EXPECT_EQ(twitch->keys_given.load(), 0);

  // The task has ended: the next start asks again, with the keys.
  const auto again = resolve(destination(DestinationKind::Twitch));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(twitch->asked.load(), 2);
  EXPECT_EQ(twitch->keys_given.load(), 1);
}

}  // namespace
}  // namespace corvalith::engine
