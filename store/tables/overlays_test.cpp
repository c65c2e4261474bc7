/*
 * Runs the overlay queries against a test database whose rows are written with plain SQL, so a
 * test can also store texts and numbers that do not read back. Each test inserts through add(),
 * which hands back the random token that the token lookups need. The cases cover finding, renewing
 * and deleting overlays, and what a damaged column does to a read.
 */
#include "store/tables/overlays.hpp"

#include "store/ids.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

class OverlaysTest : public testing::StoreTest {
 protected:
  // The design is spliced in as raw SQL, so NULL works unquoted while a JSON text has to bring its
  // own single quotes.
  std::string add(std::string id, std::string widgets, std::int64_t created, const char* design = "NULL") {
    const std::string token = random_hex_id();
    run("INSERT INTO overlays(id, name, token, width, height, widgets, created_at, updated_at, design) VALUES ('" + id +
        "', 'O', '" + token + "', 1920, 1080, '" + widgets + "', " + std::to_string(created) + ", 0, " + design + ")");
    return token;
  }
};

TEST_F(OverlaysTest, OverlaysAreFoundByIdTokenAndWidgetKind) {
  const std::string w_label = R"([{"id":"w1","kind":"label","x":0,"y":0,"w":10,"h":10,"config":{}}])";
  // The chat widget carries "kind":"label" inside its config, which a plain text search for the
  // kind would wrongly match.
  const std::string w_chat = R"([{"id":"w2","kind":"chat","x":0,"y":0,"w":10,"h":10,"config":{"kind":"label"}}])";
  const std::string t1 = add("b", w_label, 2, R"('{"id":"d","scene":"s","branded":true,"follows":false}')");
  add("a", w_chat, 1);
  auto o = get_overlay(db(), "b");
  ASSERT_TRUE(o) << to_text(o.error());
  ASSERT_TRUE(o->design);
  EXPECT_TRUE(o->design->branded);
  EXPECT_EQ(o->widgets.size(), 1u);
  EXPECT_EQ(to_text(get_overlay(db(), "zz").error()), "overlay not found");
  EXPECT_EQ((*find_overlay_by_token(db(), t1))->id, "b");
  std::string upper = t1;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Near misses of a real token: upper case, 31 characters, 33 characters, and the right length
  // with a letter that is not hex. Each gives an empty result, not an error.
  for (const std::string& t : {upper, t1.substr(1), t1 + "0", std::string(32, 'g')}) {
    EXPECT_EQ(*find_overlay_by_token(db(), t), std::nullopt) << t;
  }
  auto all = list_overlays(db());
  ASSERT_EQ(all->size(), 2u);
  // "b" was inserted first but created at 2, so "a", created at 1, leads: the order follows
  // created_at, not insertion.
  EXPECT_EQ((*all)[0].id, "a");
  auto labels = list_overlays_with_widget_kind(db(), "label");
  ASSERT_EQ(labels->size(), 1u);  // a kind inside a config does not count
  EXPECT_EQ((*labels)[0].id, "b");
}

TEST_F(OverlaysTest, ANewTokenRetiresTheOldAddress) {
  const std::string old = add("a", "[]", 1);
  auto renewed = regenerate_overlay_token(db(), "a");
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed->token, old);
  EXPECT_EQ(*find_overlay_by_token(db(), old), std::nullopt);
  EXPECT_EQ((*find_overlay_by_token(db(), renewed->token))->id, "a");
  // Renewing the token leaves the creation time alone, so the overlay keeps its place in the list.
  EXPECT_EQ(number("SELECT created_at FROM overlays"), 1);
  EXPECT_EQ(to_text(regenerate_overlay_token(db(), "zz").error()), "overlay not found");
  ASSERT_TRUE(delete_overlay_row(db(), "a"));
  EXPECT_EQ(to_text(delete_overlay_row(db(), "a").error()), "overlay not found");
}

TEST_F(OverlaysTest, DamagedColumnsFailTheRead) {
  add("a", "not json", 1);
  EXPECT_TRUE(list_overlays(db()).error().is<StoreError::Database>());
  // The widgets are made readable first, which leaves the width as the only cause of failure:
  // 4294967296 is 2^32, one more than an unsigned 32-bit number holds.
  run("UPDATE overlays SET widgets = '[]', width = 4294967296");
  EXPECT_TRUE(get_overlay(db(), "a").error().is<StoreError::Database>());
}

}  // namespace
}  // namespace corvalith::store
