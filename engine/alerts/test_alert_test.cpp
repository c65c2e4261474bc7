/*
 * Sends test alerts through a test engine and reads the event queue's receiving end to see what
 * arrived. It covers a kind that has a sample and one that no platform knows.
 */
#include "engine/alerts/test_alert.hpp"

#include <gtest/gtest.h>

#include "engine/events/event_queue.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class TestAlert : public testing::EngineTest {};

TEST_F(TestAlert, ASampleFollowEntersTheEventQueueAndAnUnknownKindIsRefused) {
  auto receiver = engine_->events().take_receiver();
  ASSERT_TRUE(receiver);
  auto sent = run(send_test_alert(engine_, "follow", std::nullopt));
  ASSERT_TRUE(sent) << to_text(sent.error());
  auto got = run(receiver->recv());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->platform, core::Platform::Twitch);  // the first platform with a follow sample

  // With no platform given, all three are tried before the refusal, yet the message still speaks
  // of "that platform".
  auto refused = run(send_test_alert(engine_, "nonsense", std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()), "There's no test for \"nonsense\" on that platform.");
}

}  // namespace
}  // namespace corvalith::engine
