#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "store/pack/pack_merge.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

json::Value obj(std::string_view text) { return json::parse_value(text).value(); }

PackTableRows table(std::string name, std::initializer_list<std::string_view> rows) {
  PackTableRows t{std::move(name), {}};
  for (std::string_view r : rows) t.rows.push_back(obj(r));
  return t;
}

constexpr std::string_view kWidgetDesign =
    R"({"schema":1,"id":"d1","name":"Goal bar","tags":{"style":"bold","motion":"smooth"},"origin":{"type":"scratch"},)"
    R"("kind":"widget","content":{"widget":"goal","w":640,"h":96,"style":{}}})";

class PackMerge : public testing::StoreTest {
 protected:
  StoreStatus merge(std::vector<PackTableRows> tables, std::map<std::string, PackMediaEntry> media = {}) {
    return import_pack_tables(db(), tables, media);
  }
  std::string text(std::string_view sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_one(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : "";
  }
};

// A pack row for a person already here updates them; their linked
// accounts, balance and other rows hanging off them stay.
TEST_F(PackMerge, ExistingRowsAreUpdatedWithoutLosingTheirChildren) {
  run("INSERT INTO viewers(id, note) VALUES (1, 'old');"
      "INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, last_seen)"
      " VALUES ('twitch', 'u1', 1, 'ann', 'Ann', 1, 1);"
      "INSERT INTO loyalty_balances(viewer_id, points, updated_at) VALUES (1, 500, 1);"
      "INSERT INTO giveaway_spend(giveaway_id, viewer_id, amount, at) VALUES ('g', 1, 10, 1);"
      "INSERT INTO goals(id, goal) VALUES ('g1', '{}');"
      "INSERT INTO goal_contributions(goal_id, platform, source_id, amount) VALUES ('g1', 'twitch', 's', 5);"
      "INSERT INTO commands(id, command) VALUES ('keep', '{}');");
  ASSERT_TRUE(merge({table("viewers", {R"({"id":1,"note":"from pack","extra":1})"}),
                     table("goals", {R"({"id":"g1","goal":"{\"v\":2}"})"}),
                     table("commands", {R"({"id":"new","command":"{}"})"})}));
  EXPECT_EQ(text("SELECT note FROM viewers WHERE id = 1"), "from pack");
  EXPECT_EQ(number("SELECT COUNT(*) FROM viewer_identities"), 1);
  EXPECT_EQ(number("SELECT points FROM loyalty_balances WHERE viewer_id = 1"), 500);
  EXPECT_EQ(number("SELECT COUNT(*) FROM giveaway_spend"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM goal_contributions"), 1);
  EXPECT_EQ(text("SELECT goal FROM goals WHERE id = 'g1'"), R"({"v":2})");
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 2);
}

TEST_F(PackMerge, OnlyThePackTablesAreNamed) {
  ASSERT_TRUE(merge({table("no_such_table", {R"({"id":1})"}),
                     table("overlays; DROP TABLE commands", {R"({"id":1})"}),
                     table("api_keys", {R"({"id":"k","name":"n","prefix":"p","key_hash":"h","scopes_json":"[]","created_at":1})"})}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 0);  // the table is still there
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys"), 0);  // not a pack table
}

TEST_F(PackMerge, RowRules) {
  run("INSERT INTO viewers(id) VALUES (7)");
  const std::map<std::string, PackMediaEntry> media = {{"m1", PackMediaEntry{MediaKind::Sound, "audio/ogg", 42, "abc"}}};
  ASSERT_TRUE(merge(
      {table("pending_points",
             {R"({"platform":"a","login":"p0","points":0,"source":"s","updated_at":1})",
              R"({"platform":"a","login":"pm","points":-5,"source":"s","updated_at":1})",
              R"({"platform":"a","login":"pf","points":2.5,"source":"s","updated_at":1})",
              R"({"platform":"a","login":"pbig","points":1000000000001,"source":"s","updated_at":1})",
              R"({"platform":"a","login":"p1","points":1,"source":"s","updated_at":1})",
              R"({"platform":"a","login":"pmax","points":1000000000000,"source":"s","updated_at":1})"}),
       table("loyalty_balances", {R"({"viewer_id":7,"points":0,"updated_at":1})",
                                  R"({"viewer_id":8,"points":5,"updated_at":1})",
                                  R"({"viewer_id":7.5,"points":5,"updated_at":1})"}),
       table("imported_tips",
             {R"({"source":"se","source_id":"a","occurred_at":1,"name":"n","amount_minor":-1,"currency":"USD","provider":"x","imported_at":1})",
              R"({"source":"se","source_id":"b","occurred_at":1,"name":"n","amount_minor":9.5,"currency":"USD","provider":"x","imported_at":1})",
              R"({"source":"se","source_id":"c","occurred_at":1,"name":"n","amount_minor":0,"currency":"USD","provider":"x","imported_at":1})"}),
       table("media", {R"({"id":"m1","kind":"image","name":"a","mime":"x","bytes":1,"sha256":"x","created_at":1})",
                       R"({"id":"m2","kind":"image","name":"b","mime":"x","bytes":1,"sha256":"x","created_at":1})"}),
       table("overlays", {R"({"id":"o","name":"n","token":"t","width":1,"height":1,"widgets":[{"a":1}],"created_at":1,"updated_at":1})"})},
      media));
  EXPECT_EQ(text("SELECT group_concat(login, ',') FROM (SELECT login FROM pending_points ORDER BY login)"), "p1,pmax");
  EXPECT_EQ(number("SELECT COUNT(*) FROM loyalty_balances"), 1);
  EXPECT_EQ(text("SELECT group_concat(source_id) FROM imported_tips"), "c");
  EXPECT_EQ(text("SELECT id || ' ' || kind || ' ' || mime || ' ' || bytes || ' ' || sha256 FROM media"), "m1 sound audio/ogg 42 abc");
  EXPECT_EQ(text("SELECT widgets FROM overlays"), R"([{"a":1}])");

  ASSERT_TRUE(merge({table("media", {R"({"id":"m1","kind":"image","name":"a","mime":"x","bytes":1,"sha256":"x","created_at":1})"})}));
  EXPECT_EQ(text("SELECT kind FROM media"), "sound");  // no pack media: the row is left out, the old one stays
}

TEST_F(PackMerge, Designs) {
  json::Value good = json::Value::object();
  good["id"] = "d1";
  good["kind"] = "alert";
  good["name"] = "whatever the row says";
  good["data"] = std::string(kWidgetDesign);
  good["created_at"] = 1;
  good["updated_at"] = 1;
  json::Value other_id = good;
  other_id["id"] = "d2";
  json::Value broken = good;
  broken["id"] = "d3";
  broken["data"] = "{";
  ASSERT_TRUE(merge({PackTableRows{"designs", {good, other_id, broken}}}));
  EXPECT_EQ(text("SELECT id || ' ' || kind || ' ' || name FROM designs"), "d1 widget Goal bar");
}

TEST_F(PackMerge, AFailingRowLeavesNothingOfThePack) {
  auto r = merge({table("commands", {R"({"id":"c1","command":"{}"})"}),
                  table("timers", {R"({"id":"t1","timer":null})"})});
  ASSERT_FALSE(r);
  EXPECT_NE(to_text(r.error()).find("NOT NULL"), std::string::npos) << to_text(r.error());
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 0);
}

}  // namespace
}  // namespace corvalith::store
