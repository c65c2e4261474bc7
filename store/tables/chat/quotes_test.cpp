/*
 * Takes quotes and counters through adding, reading, editing and deletion on a test database. Most
 * checks compare what a call returned with what a later read finds, so a difference between the
 * stored row and the returned record shows up.
 */
#include "store/tables/chat/quotes.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using QuotesTest = testing::StoreTest;

TEST_F(QuotesTest, TextsAreTrimmedAndLimitedByCharacters) {
  auto q = add_quote(db(), "  a word \n", "mod");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->text, "a word");
  EXPECT_EQ(*get_quote(db(), q->id), q);
  // Each é is two bytes in UTF-8, so this text would fail a limit of 400 bytes.
  const std::string two_byte_400 = [] {
    std::string s;
    for (int i = 0; i < 400; ++i) s += "é";
    return s;
  }();
  EXPECT_TRUE(add_quote(db(), two_byte_400, "x"));
  for (const std::string& bad : {std::string("   "), std::string(401, 'a')}) {
    auto r = add_quote(db(), bad, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(to_text(r.error()), "quotes are 1 to 400 characters");
  }
  EXPECT_EQ(*count_quotes(db()), 2);
}

TEST_F(QuotesTest, IdsAreNeverReused) {
  auto a = add_quote(db(), "a", "x");
  auto b = add_quote(db(), "b", "x");
  // The highest id is deleted on purpose: a plain SQLite rowid would be given out again as the
  // largest remaining id plus one.
  ASSERT_TRUE(delete_quote(db(), b->id));
  auto c = add_quote(db(), "c", "x");
  EXPECT_GT(c->id, b->id);
  auto all = list_quotes(db());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].id, a->id);
}

TEST_F(QuotesTest, RandomPickAndEdits) {
  // The star opens the store result and leaves an empty optional, so having no quotes is not an
  // error.
  EXPECT_EQ(*get_quote(db(), std::nullopt), std::nullopt);
  auto a = add_quote(db(), "only", "alice");
  EXPECT_EQ((*get_quote(db(), std::nullopt))->id, a->id);
  auto edited = update_quote_text(db(), a->id, " new text ");
  ASSERT_TRUE(edited);
  // Only the text changes, trimmed as on adding; the author and time stay.
  EXPECT_EQ(*edited, (Quote{a->id, "new text", "alice", a->at}));
  for (auto r : {update_quote_text(db(), 999, "x").error(), delete_quote(db(), 999).error()}) {
    EXPECT_EQ(to_text(r), "quote not found");
  }
}

TEST_F(QuotesTest, CountersAreSetListedInByteOrderAndDeleted) {
  ASSERT_EQ(*set_counter(db(), "deaths", 3), 3);
  ASSERT_EQ(*set_counter(db(), "Wins", 1), 1);
  ASSERT_EQ(*set_counter(db(), "deaths", 4), 4);
  auto list = list_counters(db());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], (std::pair<std::string, std::int64_t>{"Wins", 1}));
  EXPECT_EQ((*list)[1], (std::pair<std::string, std::int64_t>{"deaths", 4}));
  EXPECT_TRUE(delete_counter(db(), "nothing"));
  EXPECT_TRUE(delete_counter(db(), "deaths"));
  EXPECT_EQ(list_counters(db())->size(), 1u);
}

}  // namespace
}  // namespace corvalith::store
