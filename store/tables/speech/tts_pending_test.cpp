/*
 * Plays one scenario against a migrated database: four pending TTS items are stored, one is
 * replaced, and then items are counted, taken and deleted. The steps share that database, so each
 * expected number depends on the calls before it.
 */
#include "store/tables/speech/tts_pending.hpp"

#include <gtest/gtest.h>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;
using TtsPending = testing::StoreTest;

TEST_F(TtsPending, TtsItemsAreTakenOnceAndDroppedWithTheirSender) {
  run("INSERT INTO events(id, platform, kind, origin, occurred_at, received_at, actor_id, data) VALUES"
      " ('e1', 'twitch', 'chat_message', 'live', 0, 0, 'u', '{}'), ('e2', 'twitch', 'tip', 'live', 0, 0, 'u', '{}'),"
      " ('e3', 'kick', 'chat_message', 'live', 0, 0, 'u', '{}')");
  for (auto [id, ev] : {std::pair{"t1", "e1"}, std::pair{"t2", "e2"}, std::pair{"t3", "e3"}, std::pair{"t4", "gone"}}) {
    ASSERT_TRUE(upsert_tts_pending(db(), PendingTts{id, ev, "hi", 1, "twitch", std::nullopt, std::nullopt}));
  }
  PendingTts replaced{"t1", "e1", "again", 2, std::nullopt, "Name", "$5"};
  ASSERT_TRUE(upsert_tts_pending(db(), replaced));
  EXPECT_EQ(**get_tts_pending(db(), "t1"), replaced);
  // Of the four items, t2 hangs on a tip and t4 on an event with no row, which leaves t1 and t3.
  EXPECT_EQ(*count_pending_chat_tts(db()), 2u);
  // Takes t1; t3 has the same actor id but came from Kick.
  EXPECT_EQ(*delete_tts_pending_by_user(db(), Platform::Twitch, "u"), 1u);  // the tip's item stays
  EXPECT_EQ(**take_tts_pending(db(), "t2"), (PendingTts{"t2", "e2", "hi", 1, "twitch", std::nullopt, std::nullopt}));
  EXPECT_EQ(*take_tts_pending(db(), "t2"), std::nullopt);
  EXPECT_EQ(*delete_tts_pending_by_event(db(), "gone"), 1u);
  // t3 is what remains.
  EXPECT_EQ(list_tts_pending(db())->size(), 1u);
}

}  // namespace
}  // namespace corvalith::store
