/*
 * Blocks on the server lookup and on resume against a test engine, and compares their answers
 * whole. The lookup cases pass a custom address, or a platform destination with or without a fake
 * YouTube connector installed, and look at the host, the port or the exact sentence. The fake's
 * counters show which ingest question was asked. The resume cases write pauses and failures
 * straight into the go-live state and then look for them to be gone, and one case saves a
 * configuration to see the cached server checks emptied.
 */
#include "engine/golive_tasks/changes/destination_changes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

namespace CE = core::connector_error;
using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::DestinationKind;

// Compared word for word with what the lookup answers, so a reworded sentence has to change here
// too.
constexpr std::string_view kNoPath = "The server address is missing the part after the host (for example /live).";
constexpr std::string_view kPort = "The server address has a port that isn't a number from 1 to 65535.";
constexpr std::string_view kChar = "The server address can't contain a user name, spaces or a #.";
constexpr std::string_view kHost = "The server address is missing its host name.";

// YouTube as its connector answers the two ingest questions; it counts them.
class FakeYoutube final : public connector::testing::IdleConnector {
 public:
  explicit FakeYoutube(bool refuse) : IdleConnector(core::Platform::Youtube, "FakeYoutube"), refuse_(refuse) {}
  // Atomic because the lookup may run on the executor's threads while the test body reads the
  // counts.
  std::atomic<int> main_asked{0};
  std::atomic<int> vertical_asked{0};

  connector::Op<std::string> ingest_url() override {
    // Counted in this plain function and not in the `answer` coroutine, so the call itself is
    // counted, whether or not the result is awaited.
    ++main_asked;
    return answer("rtmp://a.rtmp.youtube.com/live2");
  }
  connector::Op<std::string> vertical_ingest_url() override {
    ++vertical_asked;
    // A different host from the main address, so the host in the result tells which question
    // supplied it.
    return answer("rtmp://b.rtmp.youtube.com/live2?backup=1");
  }

 private:
  // Takes the address by value: the coroutine's frame then owns the text after the function that
  // passed it has returned.
  connector::Op<std::string> answer(std::string url) {
    if (refuse_) co_return std::unexpected(CE::Refused{core::Platform::Youtube, "live streaming is off"});
    co_return url;
  }
  bool refuse_;
};

class DestinationChangesTest : public testing::EngineTest {
 protected:
  static DestinationConfig dest(std::string id, DestinationKind kind, std::optional<std::string> url = std::nullopt) {
    DestinationConfig d;
    d.id = std::move(id);
    d.kind = kind;
    d.url = std::move(url);
    d.enabled = true;
    return d;
  }
  // `block_on` wraps the task's own result in a second one. `.value()` takes off the outer layer
  // only, so the caller still sees whether the lookup gave a target or a sentence.
  std::expected<golive::RtmpTarget, std::string> target(DestinationConfig d) {
    return async::block_on(runtime_.executor(), destination_rtmp_target(engine_, std::move(d))).value();
  }
  // Changes a clone and sets it back directly, without going through `save_golive_config`. The
  // override is keyed by the destination's id, so `id` must equal the one given to `dest`.
  void with_server_override(const std::string& id, std::string server) {
    auto config = golive_config_clone(engine_->golive());
    config.advanced.per[id].server = std::move(server);
    set_golive_config(engine_->golive(), std::move(config));
  }
};

TEST_F(DestinationChangesTest, CustomAddressesAreCheckedLikeTheUserTypedThem) {
  struct Case {
    std::optional<std::string> url;
    std::string_view problem;  // empty: accepted
    std::string_view host = "";
    std::uint16_t port = 0;
  };
  const Case cases[] = {
      {std::nullopt, "This server has no address."},
      {"RTMPS://Host:443/app", "", "host", 443},
      {"rtmp://host/live", "", "host", 1935},
      {"rtmps://host/live", "", "host", 443},
      {"rtmp://host", kNoPath},
      {"rtmp://host/", kNoPath},
      {"rtmp://host:0/app", kPort},
      {"rtmp://host:65536/app", kPort},
      {"rtmp://user@host/app", kChar},
      {"rtmp://host/app#x", kChar},
      {"rtmp:///app", kHost},
      {"rtmp://[::1]/app", kPort},
      {"http://host/app", "The server address must start with rtmp:// or rtmps://."},
      {"rtmp://host/" + std::string(600, 'a'), "The server address is too long."},
  };
  for (const auto& c : cases) {
    const auto got = target(dest("c_1", DestinationKind::Custom, c.url));
    const std::string label = c.url.value_or("(none)");
    if (c.problem.empty()) {
      // An ASSERT ends the whole test at the first wrong row, which also keeps the lines below
      // from reading a result that isn't there.
      ASSERT_TRUE(got) << label << ": " << got.error();
      EXPECT_EQ(got->host, c.host) << label;
      EXPECT_EQ(got->port, c.port) << label;
    } else {
      ASSERT_FALSE(got) << label;
      EXPECT_EQ(got.error(), c.problem) << label;
    }
  }
}

TEST_F(DestinationChangesTest, APlatformWithoutItsAccountAsksToConnectEvenWithAServerOverride) {
  // Only Twitch gets an override; Kick below has none. Both get the same kind of sentence, which
  // shows that the missing account is reported whatever the override says.
  with_server_override("twitch", "rtmp://mine.example/app");
  const auto got = target(dest("twitch", DestinationKind::Twitch));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Connect Twitch in Settings, Accounts first.");
  EXPECT_EQ(target(dest("kick", DestinationKind::Kick)).error(), "Connect Kick in Settings, Accounts first.");
}

TEST_F(DestinationChangesTest, AVerticalPlatformDestinationAsksItsConnectorBeforeTheOverride) {
  auto youtube = std::make_shared<FakeYoutube>(false);
  engine_->connectors().install(youtube, std::nullopt);
  auto vertical = dest("youtube", DestinationKind::Youtube);
  // The canvas is what turns the lookup to `vertical_ingest_url`; the kind and id are those of an
  // ordinary YouTube destination.
  vertical.canvas = DestinationCanvas::Vertical;

  auto plain = target(vertical);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->host, "b.rtmp.youtube.com");

  with_server_override("youtube", "rtmps://Override.example/live2");
  auto overridden = target(vertical);
  ASSERT_TRUE(overridden) << overridden.error();
  EXPECT_EQ(overridden->host, "override.example");
  // One question for each of the two lookups: the connector is asked even when the override then
  // replaces its address. An override that skipped the connector would leave this at 1.
  EXPECT_EQ(youtube->vertical_asked.load(), 2);
  EXPECT_EQ(youtube->main_asked.load(), 0);
}

TEST_F(DestinationChangesTest, TheConnectorsRefusalWinsOverTheOverride) {
  // The override set next is a valid address, so the lookup could only fail because of the
  // connector's refusal.
  engine_->connectors().install(std::make_shared<FakeYoutube>(true), std::nullopt);
  with_server_override("youtube", "rtmp://override.example/live2");
  const auto got = target(dest("youtube", DestinationKind::Youtube));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "YouTube: live streaming is off") << "a check, not a start";
}

TEST_F(DestinationChangesTest, EverySaveEmptiesTheServerChecks) {
  // Seeded by hand, since an empty map at the end would otherwise prove nothing.
  engine_->golive().destination_checks.update([](auto& checks) {
    checks["twitch"] = {std::chrono::steady_clock::now(), golive::ReachReport{.ok = true}};
  });
  golive::GoLiveConfig config;
  // The saved list still holds "twitch", so its check goes because of the save and not because the
  // destination was dropped.
  config.destinations.push_back(dest("twitch", DestinationKind::Twitch));
  run(save_golive_config(*engine_, config));
  EXPECT_TRUE(engine_->golive().destination_checks.get().empty());
  EXPECT_EQ(golive_config_clone(engine_->golive()).destinations.size(), 1U);
}

TEST_F(DestinationChangesTest, ResumeForgetsAPauseAndRefusesWhatIsNotHeld) {
  auto& state = engine_->golive();
  // "c_1" is held in two places, the paused destinations and upload protection's own list, and a
  // resume has to clear both.
  state.paused.update([](auto& paused) { paused["c_1"] = dest("c_1", DestinationKind::Custom); });
  state.protection.update([](golive::UploadProtection& p) {
    p.paused = {{"c_1", std::chrono::steady_clock::now()}, {"c_2", std::chrono::steady_clock::now()}};
  });

  ASSERT_TRUE(run(resume_destination(engine_, "c_1")).has_value());
  EXPECT_FALSE(state.paused.get().contains("c_1"));
  const auto left = state.protection.read([](const golive::UploadProtection& p) { return p.paused; });
  EXPECT_TRUE(std::ranges::none_of(left, [](const auto& e) { return e.id == "c_1"; }));

  // The first resume removed both entries, so nothing holds "c_1" now and the same call is
  // refused. Both layers of the result are kept here: the outer one must succeed and the inner one
  // must be the error.
  auto again = async::block_on(runtime_.executor(), resume_destination(engine_, "c_1"));
  ASSERT_TRUE(again);
  ASSERT_FALSE(*again);
  // `get_if` gives null when the error is of another kind, so the pointer is checked before the
  // code is read.
  const auto* record = std::get_if<EngineError::Record>(&again->error().value);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record.code, "golive_not_paused");
}

TEST_F(DestinationChangesTest, ResumeClearsARecordedFailure) {
  auto& state = engine_->golive();
  // A failure is kept both as a status and as an id in a set. No pause is seeded, so the recorded
  // failure alone must be enough for the resume to be accepted.
  state.failures.update([](auto& failures) { failures["c_1"] = golive::DestinationStatus{}; });
  state.failed_ids.update([](auto& ids) { ids.insert("c_1"); });
  ASSERT_TRUE(run(resume_destination(engine_, "c_1")).has_value());
  EXPECT_FALSE(state.failures.get().contains("c_1"));
  EXPECT_FALSE(state.failed_ids.get().contains("c_1"));
}

}  // namespace
}  // namespace corvalith::engine
