/*
 * Runs timer and command storage against a test database, from refusals through replacement to
 * deletion. The two builders fill only the fields a case needs. Each test then works on one
 * database from top to bottom, so later expectations depend on the rows that earlier lines left
 * behind.
 */
#include "store/tables/chat/chatbot_rows.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using ChatbotRowsTest = testing::StoreTest;

// The response is filled in so that a refusal points to the name or an alias.
core::Command command(std::string id, std::string name, std::vector<std::string> aliases = {}) {
  core::Command c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.aliases = std::move(aliases);
  c.response = "Join us at {url}";
  return c;
}

core::Timer timer(std::string id, std::string message) {
  core::Timer t;
  t.id = std::move(id);
  t.message = std::move(message);
  return t;
}

TEST_F(ChatbotRowsTest, TimersAreCheckedStoredAndDeleted) {
  EXPECT_TRUE(list_timers(db())->empty());
  // Three spaces count as empty, and the error speaks of a reply although the value is a timer's
  // message.
  EXPECT_EQ(to_text(upsert_timer(db(), timer("t", "   ")).error()), "the reply can't be empty");
  EXPECT_TRUE(to_text(upsert_timer(db(), timer("t", "hello {name")).error()).starts_with("reply: "));
  ASSERT_TRUE(upsert_timer(db(), timer("t", "hello")));
  ASSERT_TRUE(upsert_timer(db(), timer("u", "two")));
  ASSERT_TRUE(upsert_timer(db(), timer("t", "again")));
  auto list = list_timers(db());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].message, "again");  // a replaced timer keeps its place
  EXPECT_EQ(to_text(delete_timer(db(), "zz").error()), "timer not found");
  // A lone brace is not complete JSON. One such row fails the whole list, yet it can still be
  // deleted by its id.
  run("UPDATE timers SET timer = '{' WHERE id = 'u'");
  EXPECT_TRUE(list_timers(db()).error().is<StoreError::Database>());
  ASSERT_TRUE(delete_timer(db(), "u"));
  EXPECT_EQ(list_timers(db())->size(), 1u);
}

TEST_F(ChatbotRowsTest, CommandNamesMustBeWellFormedAndFree) {
  ASSERT_TRUE(upsert_command(db(), command("a", "!discord", {"!dc"})));
  for (const char* bad : {"discord", "!", "!two words"}) {
    EXPECT_EQ(to_text(upsert_command(db(), command("b", bad)).error()),
              "command names start with ! and have no spaces, like !discord")
        << bad;
  }
  EXPECT_EQ(to_text(upsert_command(db(), command("b", "!ok", {"bad alias"})).error()),
            "command names start with ! and have no spaces, like !discord");
  // Command a holds !dc as an alias, so names are compared without regard to case and against
  // aliases too.
  EXPECT_EQ(to_text(upsert_command(db(), command("b", "!DC")).error()), "'!DC' is already used by another command");
  ASSERT_TRUE(upsert_command(db(), command("a", "!discord", {"!dc", "!chat"})));  // its own names are not taken
  EXPECT_EQ(list_commands(db())->size(), 1u);
  EXPECT_EQ(to_text(delete_command(db(), "b").error()), "command not found");
}

}  // namespace
}  // namespace corvalith::store
