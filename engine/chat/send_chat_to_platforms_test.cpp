/*
 * Drives send_chat_to_platforms through a fake connector that records each part it accepts, and
 * checks the platform order, the splitting and the failures. One test makes three sends on the
 * same engine, and their order counts: the first needs the engine before the fake is put into its
 * handoffs, and the second must leave the fake's record empty, because the third counts what is in
 * it.
 */
#include "engine/chat/send_chat_to_platforms.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "base/async/runtime.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/platform_actions.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

// Twitch and YouTube are connected; YouTube refuses its second part.
struct FakeConnectors final : PlatformActions {
  bool spawn_platform_action(EngineRef, core::Platform, PlatformCall, std::string) override { return false; }
  bool connected(core::Platform p) const override {
    return p == core::Platform::Twitch || p == core::Platform::Youtube;
  }
  async::Task<std::optional<std::string>> send_chat_part(EngineRef, core::Platform p, std::string text,
                                                         std::optional<std::string> reply_to) override {
    // The body never suspends, so the lock isn't held across an await.
    std::lock_guard lock(mutex);
    // The counter moves only for YouTube, since && stops early for the others. A refused part
    // returns before it is recorded, so `sent` holds accepted parts only.
    if (p == core::Platform::Youtube && ++youtube_parts == 2) co_return "YouTube said no";
    sent.emplace_back(p, std::move(text), std::move(reply_to));
    co_return std::nullopt;
  }
  std::mutex mutex;
  int youtube_parts = 0;
  std::vector<std::tuple<core::Platform, std::string, std::optional<std::string>>> sent;
};

class SendChatToPlatforms : public testing::EngineTest {};

TEST_F(SendChatToPlatforms, EachPlatformInTurnInPartsThatFitAndOneFailureStopsOnlyItsOwn) {
  EngineRef engine = engine_;
  async::Runtime& runtime = runtime_;
  auto send = [&](std::string text, std::vector<core::Platform> platforms, std::optional<ReplyTo> reply) {
    auto out = async::block_on(runtime.executor(), send_chat_to_platforms(engine, std::move(text), std::move(platforms),
                                                                          std::move(reply)));
    EXPECT_TRUE(out);
    // An empty outer result becomes an internal error, so each step below gets an EngineResult to
    // check.
    return out ? std::move(*out) : EngineResult<ChatSendReport>(std::unexpected(EngineError::internal("stopped")));
  };

  // Nobody to send through: every default platform reports why.
  auto none = send("hello", {}, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->sent.empty());
  EXPECT_EQ(none->failed, (std::vector<ChatSendFailure>{{core::Platform::Twitch, "Twitch isn't connected"},
                                                        {core::Platform::Youtube, "YouTube isn't connected"},
                                                        {core::Platform::Kick, "Kick isn't connected"}}));

  auto fake = std::make_shared<FakeConnectors>();
  engine->handoffs().put<PlatformActions>(fake);
  const auto empty = send(" \t\x01 ", {}, std::nullopt);
  ASSERT_FALSE(empty);
  ASSERT_TRUE(empty.error().is<EngineError::Invalid>());
  EXPECT_EQ(empty.error().as<EngineError::Invalid>()->message, "The message is empty.");
  EXPECT_TRUE(fake->sent.empty());

  std::string long_text;
  // Ten words of 6 characters and fifty of 7, spaces included, make 410, so at 200 a part YouTube
  // needs more than one and reaches its refusal.
  for (int i = 0; i < 60; ++i) long_text += "word" + std::to_string(i) + " ";  // about 400 characters
  // Twitch stands last, so its success shows that two failures before it didn't end the run.
  auto report = send(" " + long_text + "\n", {core::Platform::Youtube, core::Platform::Kick, core::Platform::Twitch},
                     ReplyTo{core::Platform::Twitch, "m-1"});
  ASSERT_TRUE(report);
  EXPECT_EQ(report->sent, (std::vector{core::Platform::Twitch}));
  EXPECT_EQ(report->failed, (std::vector<ChatSendFailure>{{core::Platform::Youtube, "YouTube said no"},
                                                          {core::Platform::Kick, "Kick isn't connected"}}));
  // A third YouTube part would show up here as an extra entry: the refusal ends that platform's
  // parts.
  ASSERT_EQ(fake->sent.size(), 2u);  // YouTube's first part, then Twitch's one part
  EXPECT_EQ(std::get<0>(fake->sent[0]), core::Platform::Youtube);
  EXPECT_LE(std::get<1>(fake->sent[0]).size(), 200u);
  EXPECT_EQ(std::get<2>(fake->sent[0]), std::nullopt);  // the reply is Twitch's
  // The added space and newline are cleaned off along with the last word's space, which leaves 409
  // characters in one part.
  EXPECT_EQ(std::get<1>(fake->sent[1]), long_text.substr(0, long_text.size() - 1));
  EXPECT_EQ(std::get<2>(fake->sent[1]), "m-1");
}

}  // namespace
}  // namespace corvalith::engine
