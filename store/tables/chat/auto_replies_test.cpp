/*
 * Checks the order of auto-replies through adding, replacing, deleting and reordering, then how
 * stored JSON with absent fields is read. The helpers build a rule with a chosen id and list the
 * stored ids in order.
 */
#include "store/tables/chat/auto_replies.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using AutoRepliesTest = testing::StoreTest;

// Rules differ only by id, which is all the ordering tests look at.
core::AutoReply reply(std::string id) {
  core::AutoReply r = core::starter_auto_reply("Discord", core::MatchKind::Contains, "discord", "Join {url}");
  r.id = std::move(id);
  return r;
}

std::vector<std::string> ids(Database& db) {
  std::vector<std::string> out;
  auto rules = list_auto_reply_rules(db);
  EXPECT_TRUE(rules) << to_text(rules.error());
  for (const auto& r : *rules) out.push_back(r.id);
  return out;
}

TEST_F(AutoRepliesTest, RulesKeepTheirOrderUntilReordered) {
  EXPECT_EQ(to_text(upsert_auto_reply(db(), reply("   ")).error()), "an auto-reply needs an id");
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(upsert_auto_reply(db(), reply(id)));
  // Saving "a" again must not move it behind "c".
  ASSERT_TRUE(upsert_auto_reply(db(), reply("a")));
  ASSERT_TRUE(upsert_auto_reply(db(), reply(" d ")));  // kept with its spaces
  EXPECT_EQ(ids(db()), (std::vector<std::string>{"a", "b", "c", " d "}));
  ASSERT_TRUE(delete_auto_reply(db(), "b"));
  // Positions were 0 to 3; deleting "b" removes 1 and the others aren't shifted.
  EXPECT_EQ(number("SELECT position FROM autoreplies WHERE id = 'c'"), 2);  // a gap stays
  EXPECT_EQ(to_text(delete_auto_reply(db(), "b").error()), "auto-reply not found");
  const std::vector<std::string> reversed{" d ", "c", "a"};
  ASSERT_TRUE(reorder_auto_replies(db(), reversed));
  EXPECT_EQ(ids(db()), reversed);
  // The reorder closed the gap: three rules now sit at 0, 1 and 2.
  EXPECT_EQ(number("SELECT MAX(position) FROM autoreplies"), 2);
  // A repeated id with the right count, a missing id and an unknown id are all refused, and the
  // order checked afterwards is unchanged.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"a", "a", "c"}, {"a", "c"}, {"a", "c", " d ", "x"}}) {
    EXPECT_EQ(to_text(reorder_auto_replies(db(), bad).error()),
              "ids: list every auto-reply exactly once (the list changed; reload it).");
  }
  EXPECT_EQ(ids(db()), reversed);
}

TEST_F(AutoRepliesTest, StoredDocumentsTakeTheirDefaultsOrFailTheList) {
  // The document leaves out both cooldowns and only_when_live, so the values checked below are the
  // defaults.
  run(R"(INSERT INTO autoreplies VALUES ('x', 0, '{"id":"x","name":"n","match":{"kind":"word","text":"hi","case_sensitive":false},"reply":"yo"}'))");
  auto list = list_auto_reply_rules(db());
  ASSERT_TRUE(list) << to_text(list.error());
  EXPECT_EQ((*list)[0].cooldown_s, 30u);
  EXPECT_EQ((*list)[0].user_cooldown_s, 120u);
  EXPECT_TRUE((*list)[0].only_when_live);
  // Now the reply is missing. It has no default, so listing fails with a database error.
  run(R"(UPDATE autoreplies SET rule = '{"id":"x","name":"n","match":{"kind":"word","text":"hi","case_sensitive":false}}')");
  EXPECT_TRUE(list_auto_reply_rules(db()).error().is<StoreError::Database>());
  // Reordering still works because it compares ids and never decodes the rules.
  EXPECT_TRUE(reorder_auto_replies(db(), std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace corvalith::store
