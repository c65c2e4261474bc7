/*
 * Checks the queue rules on plain ChatSpeechQueue values, with the times passed in as numbers, so
 * no clock, mutex or task is involved. Where the rules expect the user of the queue to report a
 * finished speech, the test sets the fields itself.
 */
#include "engine/alerts/speech_queue.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvalith::engine {
namespace {

ChatSpeechRequest request(std::string id) { return ChatSpeechRequest{std::move(id), "hello"}; }

TEST(ChatSpeechQueue, LimitAndViewerCooldown) {
  ChatSpeechQueue q;
  EXPECT_EQ(admit_chat_speech(q, request("a"), "twitch:1", 0, 0, 1000), Admission::Admitted);
  EXPECT_EQ(admit_chat_speech(q, request("b"), "twitch:2", 0, 0, 1000), Admission::QueueFull);  // a limit of 0 is 1
  ChatSpeechQueue r;
  EXPECT_EQ(admit_chat_speech(r, request("a"), "twitch:1", 5, 10, 1000), Admission::Admitted);
  // 9,999 ms have passed, one short of the 10 s cooldown. The request at 11,000 is admitted, which
  // also shows that this refusal didn't restart the time.
  EXPECT_EQ(admit_chat_speech(r, request("b"), "twitch:1", 5, 10, 10'999), Admission::CoolingDown);
  EXPECT_EQ(r.pending.size(), 1u);
  EXPECT_EQ(admit_chat_speech(r, request("c"), "twitch:1", 5, 10, 11'000), Admission::Admitted);
}

TEST(ChatSpeechQueue, CooldownKeepsAtMost2000Viewers) {
  std::map<std::string, std::int64_t> viewers;
  // The times rise with `i`, so v0 is the oldest entry when the 2001st viewer goes over the bound.
  for (int i = 0; i < 2001; ++i) EXPECT_TRUE(check_viewer_cooldown(viewers, "v" + std::to_string(i), 1, 100 + i));
  EXPECT_EQ(viewers.size(), 2000u);
  EXPECT_FALSE(viewers.contains("v0"));
}

TEST(ChatSpeechQueue, OneAtATimeWithTheGlobalGap) {
  ChatSpeechQueue q;
  q.min_gap_ms = -5;
  EXPECT_TRUE(std::holds_alternative<NothingNow>(next_chat_speech(q, 0, 2)));
  ASSERT_EQ(admit_chat_speech(q, request("a"), "x:1", 5, 0, 0), Admission::Admitted);
  ASSERT_EQ(admit_chat_speech(q, request("b"), "x:2", 5, 0, 0), Admission::Admitted);
  // No speech has ended yet, so `last_spoken_at` is empty and the 2 s gap doesn't apply to the
  // first one.
  auto first = next_chat_speech(q, 1000, 2);
  ASSERT_TRUE(std::holds_alternative<NextSpeech>(first));
  EXPECT_EQ(std::get<NextSpeech>(first).seq, 1u);
  EXPECT_TRUE(std::holds_alternative<NothingNow>(next_chat_speech(q, 9000, 2)));  // still speaking
  // Stands in for the end of the speech: clearing the mark lets the queue move on, and the time
  // set next starts the gap.
  q.recent.back().speaking = false;
  q.last_spoken_at = 1000;
  auto wait = next_chat_speech(q, 2500, 2);
  ASSERT_TRUE(std::holds_alternative<WaitMs>(wait));
  EXPECT_EQ(std::get<WaitMs>(wait).ms, 500);  // the gap is the 2 s cooldown, not the negative floor
  // Exactly 2000 ms after the last speech the gap is over, as only a shorter time has to wait.
  auto second = next_chat_speech(q, 3000, 2);
  ASSERT_TRUE(std::holds_alternative<NextSpeech>(second));
  EXPECT_EQ(std::get<NextSpeech>(second).request.id, "b");
}

TEST(ChatSpeechQueue, SequenceNumbersSkipZero) {
  ChatSpeechQueue q;
  // The next increment wraps to 0, which must come out as 1.
  q.next_seq = std::numeric_limits<std::uint64_t>::max();
  ASSERT_EQ(admit_chat_speech(q, request("a"), "x:1", 5, 0, 0), Admission::Admitted);
  auto next = next_chat_speech(q, 0, 0);
  ASSERT_TRUE(std::holds_alternative<NextSpeech>(next));
  EXPECT_EQ(std::get<NextSpeech>(next).seq, 1u);
}

}  // namespace
}  // namespace corvalith::engine
