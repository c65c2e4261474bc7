/*
 * Checks the exact JSON text of the ban list, then which stored texts load and which count as
 * damaged. The exact text matters because lists already saved have to stay readable.
 */
#include "store/tables/chat/ban_list.hpp"

#include "base/json/json.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using BanListTest = testing::StoreTest;

TEST_F(BanListTest, AListRoundTripsInItsCompactForm) {
  EXPECT_EQ(*load_ban_list(db()), BanList{});
  // Loading a missing list doesn't create a settings row.
  EXPECT_EQ(number("SELECT COUNT(*) FROM settings"), 0);
  ASSERT_TRUE(save_ban_list(db(), BanList{}));
  // Reads the raw column, since a round trip alone would not notice a change in the written form.
  auto text = db().with_reader_connection(
      [](Connection& c) { return query_one(c, "SELECT value FROM settings WHERE key = 'ban_list'", {}, col0_text); });
  EXPECT_EQ(*text, "{\"entries\":[],\"match_names\":false}");

  BanEntry e;
  e.platform = core::Platform::Kick;
  e.login = "troll";
  e.at = 42;
  e.linked = {{core::Platform::Twitch, "t1"}};
  BanList list{{e}, true};
  ASSERT_TRUE(save_ban_list(db(), list));
  EXPECT_EQ(*load_ban_list(db()), list);
  // Empty optionals are written as null and defaults are written out, so no field is dropped. The
  // linked account is a two-element array, not an object.
  EXPECT_EQ(json::to_text(e),
            "{\"platform\":\"kick\",\"user_id\":null,\"login\":\"troll\",\"reason\":null,\"at\":42,\"linked\":[[\"twitch\","
            "\"t1\"]],\"display_name\":\"\",\"everywhere\":false,\"by\":null,\"offline\":false}");
  // The second save replaced the first document.
  EXPECT_EQ(number("SELECT COUNT(*) FROM settings"), 1);
}

TEST_F(BanListTest, StoredTextIsReadStrictly) {
  struct Case {
    std::string_view stored;
    bool ok;
  };
  // Accepted: an unknown key, a record written as an array in field order, and missing fields that
  // have defaults. Refused: a missing match_names, a platform name in the wrong case, null for a
  // plain string, a linked pair with one element, a fraction for at, and text after the document.
  const Case cases[] = {
      {R"({"entries":[],"match_names":true,"extra":1})", true},
      {R"([[],true])", true},
      {R"({"entries":[{"platform":"tips","login":"a","at":1}],"match_names":false})", true},
      {R"({"entries":[]})", false},
      {R"({"entries":[{"platform":"Twitch","login":"a","at":1}],"match_names":false})", false},
      {R"({"entries":[{"platform":"kick","login":"a","at":1,"display_name":null}],"match_names":false})", false},
      {R"({"entries":[{"platform":"kick","login":"a","at":1,"linked":[["kick"]]}],"match_names":false})", false},
      {R"({"entries":[{"platform":"kick","login":"a","at":1.5}],"match_names":false})", false},
      {R"({"entries":[],"match_names":true} x)", false},
  };
  for (const auto& c : cases) {
    // Clears the table so each case is the only stored document.
    run("DELETE FROM settings");
    run("INSERT INTO settings VALUES ('ban_list', '" + std::string(c.stored) + "', 0)");
    auto r = load_ban_list(db());
    EXPECT_EQ(r.has_value(), c.ok) << c.stored;
    if (!r) {
      EXPECT_TRUE(r.error().is<StoreError::Damaged>()) << to_text(r.error());
    }
  }
  // Needs no WHERE because the loop left a single row. The message must carry both the document's
  // name and the codec's own reason.
  run("UPDATE settings SET value = '{\"entries\":[{\"platform\":\"kick\",\"login\":\"a\",\"at\":1,\"linked\":[[\"kick\"]]}],\"match_names\":false}'");
  EXPECT_TRUE(to_text(load_ban_list(db()).error()).starts_with("stored data is damaged (the ban list): invalid length 1, expected a tuple of size 2"))
      << to_text(load_ban_list(db()).error());
}

}  // namespace
}  // namespace corvalith::store
