/*
 * Checks the default operations of Connector through a subclass that fills in just the pure
 * virtual ones, then checks the length rule of keep_short_text. Each operation does nothing until
 * a TaskRunner runs it, and the tests compare the finished result: refusals by their user-facing
 * text, empty answers by value. The ingest test also counts calls, to show how the address
 * defaults reach prepare_ingest.
 */
#include "connector/connector.hpp"

#include <gtest/gtest.h>

#include "base/testing/run_task.hpp"
#include "connector/keep_short_text.hpp"

namespace corvalith::connector {
namespace {

using core::ConnectorError;
using core::Platform;

// A connector that supplies only the required operations.
class BareConnector final : public Connector {
 public:
  explicit BareConnector(Platform p) : platform_(p) {}
  std::string fmt() const override { return "BareConnector"; }
  Platform platform() const override { return platform_; }
  core::ModCapabilities mod_capabilities() const override { return {platform_, {}}; }
  Op<void> send_chat(std::string, std::optional<std::string>) override { co_return Result<void>{}; }
  Op<void> delete_message(std::string) override { co_return Result<void>{}; }
  Op<void> timeout_user(std::string, std::uint32_t, std::optional<std::string>) override { co_return Result<void>{}; }
  Op<void> ban_user(std::string, std::optional<std::string>) override { co_return Result<void>{}; }
  Op<void> unban_user(std::string) override { co_return Result<void>{}; }
  Op<void> set_chat_modes(core::ChatModeChange) override { co_return Result<void>{}; }
  Op<std::vector<std::string>> set_stream_info(core::StreamInfo) override { co_return std::vector<std::string>{}; }
  Op<IngestTarget> prepare_ingest() override {
    // Counted before the check, so refused calls count too.
    ++ingest_calls;
    if (!ingest) co_return std::unexpected(ConnectorError::Refused{platform_, "no key"});
    co_return *ingest;
  }
  // While this is unset prepare_ingest refuses, which lets one connector play both the working and
  // the failing platform.
  std::optional<IngestTarget> ingest;
  int ingest_calls = 0;

 private:
  Platform platform_;
};

// A success becomes a fixed marker, because calling error() on an expected that holds a value is
// undefined; an operation that wrongly succeeds then shows up as a plain text mismatch.
template <class T>
std::string refusal_text(const Result<T>& r) {
  return r ? std::string("(success)") : core::connector_error_text(r.error());
}

TEST(ConnectorDefaults, FailOrAnswerEmptyForTheConnectorsOwnPlatform) {
  base::testing::TaskRunner runner;
  // A second platform beside Facebook shows that the name in the message comes from the connector
  // and is not fixed in the default body.
  BareConnector youtube(Platform::Youtube);
  EXPECT_EQ(refusal_text(runner.run(youtube.add_marker("x"))), "YouTube doesn't let apps add stream markers");
  BareConnector facebook(Platform::Facebook);
  EXPECT_EQ(refusal_text(runner.run(facebook.set_thumbnail("", "image/png"))),
            "Facebook doesn't let apps set a stream thumbnail");
  EXPECT_EQ(refusal_text(runner.run(facebook.channel_totals(TotalKind::Followers))),
            "Facebook doesn't let apps give out a channel total");
  EXPECT_EQ(refusal_text(runner.run(facebook.start_poll({}))), "Facebook doesn't let apps run native polls");
  EXPECT_EQ(refusal_text(runner.run(facebook.schedule_broadcast({}, 0))),
            "Facebook doesn't let apps schedule a broadcast");
  EXPECT_EQ(refusal_text(runner.run(facebook.vertical_ingest())),
            "Facebook doesn't let apps take a second, vertical stream");
  EXPECT_EQ(refusal_text(runner.run(facebook.add_chapters("v", "0:00 a"))),
            "Facebook doesn't let apps add chapters to a video");
  // The null source and the empty progress callback are fine here because the default body refuses
  // without touching its arguments.
  EXPECT_EQ(refusal_text(runner.run(facebook.upload_video(nullptr, {}, {}))), "Facebook doesn't let apps upload videos");
  // value() throws when the result holds an error, so these lines check that the operation
  // succeeded as well as that its answer is empty.
  EXPECT_EQ(runner.run(facebook.search_categories("x")).value(), std::vector<CategoryMatch>{});
  EXPECT_EQ(runner.run(facebook.poll_capability()).value(), std::nullopt);
  EXPECT_EQ(runner.run(facebook.poll_status("p")).value(), std::nullopt);
  EXPECT_EQ(runner.run(facebook.end_poll("p")).value(), std::nullopt);
  EXPECT_EQ(runner.run(facebook.viewer_count()).value(), std::nullopt);
  EXPECT_EQ(runner.run(facebook.followed_at("u")).value(), std::nullopt);
  EXPECT_EQ(runner.run(facebook.lookup_channel("u")).value(), std::nullopt);
  EXPECT_EQ(runner.run(facebook.current_broadcast(0)).value(), std::nullopt);
}

TEST(ConnectorDefaults, IngestAddressesComeFromPrepareIngest) {
  base::testing::TaskRunner runner;
  BareConnector kick(Platform::Kick);
  kick.ingest = IngestTarget{"rtmps://ingest/app", "secret-key", std::nullopt, std::nullopt};
  EXPECT_EQ(runner.run(kick.ingest_url()).value(), "rtmps://ingest/app");
  EXPECT_EQ(runner.run(kick.vertical_ingest_url()).value(), "rtmps://ingest/app");
  // One call for each address: vertical_ingest_url goes through ingest_url to prepare_ingest, and
  // nothing is remembered in between.
  EXPECT_EQ(kick.ingest_calls, 2);
  kick.ingest.reset();
  EXPECT_EQ(refusal_text(runner.run(kick.ingest_url())), "Kick refused: no key");
  // The refusal passes through both layers with its platform and reason unchanged.
  EXPECT_EQ(refusal_text(runner.run(kick.vertical_ingest_url())), "Kick refused: no key");
}

TEST(KeepShortText, KeepsOnlyAShortTextWhenAsked) {
  // 200 characters in 400 bytes. It is expected to be kept while 257 one-byte letters are not, so
  // the limit must count characters rather than bytes.
  const std::string emoji_200 = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xC3\xA9";  // two bytes each
    return s;
  }();
  struct Case {
    std::optional<std::string> text;
    bool keep;
    bool kept;
  };
  // The limit lies between 256, still kept, and 257. An absent or empty text is never kept, and
  // "pw" is short enough but dropped because keep is false.
  const Case cases[] = {
      {std::nullopt, true, false},         {std::string(256, 'a'), true, true},
      {std::string(257, 'a'), true, false}, {emoji_200, true, true},
      {std::string(), true, false},         {std::string("pw"), false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(keep_short_text(c.text, c.keep).has_value(), c.kept) << c.text.value_or("(none)");
}

}  // namespace
}  // namespace corvalith::connector
