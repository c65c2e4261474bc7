/*
 * Tests the merge on its own, with pack tables built in memory and no archive involved. Helpers
 * turn JSON literals or real records into pack rows, the fixture passes them to
 * import_pack_tables, and SQL queries then show what was stored. The tests keep two outcomes
 * apart: a row that fails its check is listed and the others go in, while a database error fails
 * the call and rolls the whole pack back. Where a record has a save function of its own, the
 * expected reason is taken from that function and not written out by hand.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/alerts/rules/default_alert_rules.hpp"
#include "store/pack/pack_merge.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/chat/chatbot_rows.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SkippedPackRow; inside the unnamed namespace below it would not be found.
void PrintTo(const SkippedPackRow& r, std::ostream* os) { *os << r.table << " / " << r.name << " / " << r.reason; }

namespace {

// Takes the parsed value without testing for failure first, so the text must be valid JSON.
json::Value obj(std::string_view text) { return json::parse_value(text).value(); }

// A pack row of an "id" + JSON column table holding `record`.
template <class T>
json::Value keyed_row(const T& record, const char* column) {
  // Fills only the id and the record's column, the latter as JSON text. Tables with further
  // columns, such as alert_rules with its position, need them added by the caller.
  json::Value row = json::Value::object();
  row["id"] = record.id;
  row[column] = json::to_text(record);
  return row;
}

// With a real title this goal passes its check, so a test that passes a title of blanks gets a
// refusal caused by the title alone.
core::Goal goal(std::string id, std::string title) {
  core::Goal g;
  g.id = std::move(id);
  g.title = std::move(title);
  g.target = 10;
  return g;
}

// The name decides whether the check passes: "!hello" is accepted, "no bang" is not.
core::Command command(std::string id, std::string name) {
  core::Command c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.response = "hello";
  return c;
}

PackTableRows table(std::string name, std::initializer_list<std::string_view> rows) {
  PackTableRows t{std::move(name), {}};
  for (std::string_view r : rows) t.rows.push_back(obj(r));
  return t;
}

// The id, kind and name in here are what the Designs test compares with the row around it, so a
// change to them has to be made there too.
constexpr std::string_view kWidgetDesign =
    R"({"schema":1,"id":"d1","name":"Goal bar","tags":{"style":"bold","motion":"smooth"},"origin":{"type":"scratch"},)"
    R"("kind":"widget","content":{"widget":"goal","w":640,"h":96,"style":{}}})";

class PackMerge : public testing::StoreTest {
 protected:
  // With the default empty map a media row has no file in the pack, so it can only pass if the
  // file is already on this computer.
  StoreResult<std::vector<SkippedPackRow>> merge(std::vector<PackTableRows> tables,
                                                 std::map<std::string, PackMediaEntry> media = {}) {
    return import_pack_tables(db(), tables, media);
  }
  // Reads the first column of a single row. A failed query marks the test as failed and gives an
  // empty text, so the test can go on.
  std::string text(std::string_view sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_one(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : "";
  }
};

// A pack row for a person already here updates them; their linked
// accounts, balance and other rows hanging off them stay.
TEST_F(PackMerge, ExistingRowsAreUpdatedWithoutLosingTheirChildren) {
  // The viewer and the goal are inserted before the rows that refer to them, as foreign keys
  // require. The command "keep" is not in the pack and must outlive the merge.
  run("INSERT INTO viewers(id, note) VALUES (1, 'old');"
      "INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, last_seen)"
      " VALUES ('twitch', 'u1', 1, 'ann', 'Ann', 1, 1);"
      "INSERT INTO loyalty_balances(viewer_id, points, updated_at) VALUES (1, 500, 1);"
      "INSERT INTO giveaway_spend(giveaway_id, viewer_id, amount, at) VALUES ('g', 1, 10, 1);"
      "INSERT INTO goals(id, goal) VALUES ('g1', '{}');"
      "INSERT INTO goal_contributions(goal_id, platform, source_id, amount) VALUES ('g1', 'twitch', 's', 5);"
      "INSERT INTO commands(id, command) VALUES ('keep', '{}');");
  const core::Goal next = goal("g1", "Second goal");
  // "extra" is no column of viewers and is dropped without the row being refused or listed.
  ASSERT_TRUE(merge({table("viewers", {R"({"id":1,"note":"from pack","extra":1})"}),
                     PackTableRows{"goals", {keyed_row(next, "goal")}},
                     PackTableRows{"commands", {keyed_row(command("new", "!hello"), "command")}}}));
  EXPECT_EQ(text("SELECT note FROM viewers WHERE id = 1"), "from pack");
  // The child counts are the point of the test: had viewer 1 been deleted and inserted again, the
  // rows tied to it by foreign keys could have gone with it.
  EXPECT_EQ(number("SELECT COUNT(*) FROM viewer_identities"), 1);
  EXPECT_EQ(number("SELECT points FROM loyalty_balances WHERE viewer_id = 1"), 500);
  EXPECT_EQ(number("SELECT COUNT(*) FROM giveaway_spend"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM goal_contributions"), 1);
  EXPECT_EQ(text("SELECT goal FROM goals WHERE id = 'g1'"), json::to_text(next));
  // The local "keep" and the pack's "new".
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 2);
}

// Tries a table that doesn't exist, a name carrying SQL, and a real table that isn't on the pack
// list. All three are passed over and the merge still succeeds.
TEST_F(PackMerge, OnlyThePackTablesAreNamed) {
  ASSERT_TRUE(merge({table("no_such_table", {R"({"id":1})"}),
                     table("overlays; DROP TABLE commands", {R"({"id":1})"}),
                     table("api_keys", {R"({"id":"k","name":"n","prefix":"p","key_hash":"h","scopes_json":"[]","created_at":1})"})}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 0);  // the table is still there
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys"), 0);  // not a pack table
}

// Puts values on both sides of each limit. For pending points 0, -5, 2.5 and 1000000000001 are
// refused, while 1 and 1000000000000, the two ends of the range, go in.
TEST_F(PackMerge, RowRules) {
  // The only viewer here, so a balance for 7 can go in and one for 8 can't.
  run("INSERT INTO viewers(id) VALUES (7)");
  // Describes a file for m1 only; m2 has none and must be left out.
  const std::map<std::string, PackMediaEntry> media = {{"m1", PackMediaEntry{MediaKind::Sound, "audio/ogg", 42, "abc"}}};
  auto skipped = merge(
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
       table("overlays", {R"({"id":"o","name":"n","token":"0123456789abcdef0123456789abcdef","width":1920,"height":1080,"widgets":[],"created_at":1,"updated_at":1})"})},
      media);
  ASSERT_TRUE(skipped) << to_text(skipped.error());
  // The two ranges differ at the low end: a balance may be 0, but pending points start at 1.
  const std::string points = "its points must be a whole number from 1 to 1000000000000";
  const std::string balance = "its points must be a whole number from 0 to 1000000000000";
  const std::string amount = "its amount must be a whole number of 0 or more";
  // The order is that of the tables and rows passed in. A row is named by its key where it has a
  // usable one; the balance with viewer_id 7.5 has none, so it goes by its position counted from
  // 1, index 2 giving "row 3".
  EXPECT_EQ(*skipped, (std::vector<SkippedPackRow>{
                          {"pending_points", "p0", points},
                          {"pending_points", "pm", points},
                          {"pending_points", "pf", points},
                          {"pending_points", "pbig", points},
                          {"loyalty_balances", "8", "its viewer is neither in the pack nor on this computer"},
                          {"loyalty_balances", "row 3", "its viewer is neither in the pack nor on this computer"},
                          {"imported_tips", "a", amount},
                          {"imported_tips", "b", amount},
                          {"media", "m2",
                           "its file is neither in the pack nor on this computer, or isn't a picture, sound or video"},
                      }));
  EXPECT_EQ(text("SELECT group_concat(login, ',') FROM (SELECT login FROM pending_points ORDER BY login)"), "p1,pmax");
  // Viewer 7's balance of 0 points.
  EXPECT_EQ(number("SELECT COUNT(*) FROM loyalty_balances"), 1);
  EXPECT_EQ(text("SELECT group_concat(source_id) FROM imported_tips"), "c");
  // The row said image, x, 1 byte and x. The values of the media entry replace all four once the
  // rows are in.
  EXPECT_EQ(text("SELECT id || ' ' || kind || ' ' || mime || ' ' || bytes || ' ' || sha256 FROM media"), "m1 sound audio/ogg 42 abc");
  // The pack gave widgets as a JSON array, and the column holds it as its text.
  EXPECT_EQ(text("SELECT widgets FROM overlays"), "[]");

  ASSERT_TRUE(merge({table("media", {R"({"id":"m1","kind":"image","name":"a","mime":"x","bytes":1,"sha256":"x","created_at":1})"})}));
  EXPECT_EQ(text("SELECT kind FROM media"), "sound");  // no pack media: the row is left out, the old one stays
}

// One design row is accepted and three copies each break one rule. For the accepted one the
// design's own data wins over the row: the row says kind alert and another name, but "widget" and
// "Goal bar" are stored.
TEST_F(PackMerge, Designs) {
  json::Value good = json::Value::object();
  good["id"] = "d1";
  good["kind"] = "alert";
  good["name"] = "whatever the row says";
  good["data"] = std::string(kWidgetDesign);
  good["created_at"] = 1;
  good["updated_at"] = 1;
  json::Value other_id = good;
  // The data still says d1, so the row's id and the design's id disagree.
  other_id["id"] = "d2";
  json::Value broken = good;
  broken["id"] = "d3";
  broken["data"] = "{";
  json::Value built_in = good;
  built_in["id"] = "d4";
  // Swaps the four characters of the quoted id so that it matches the row, then inserts the flag
  // just after the opening brace. With the ids equal, built_in is the only thing left to refuse.
  built_in["data"] = std::string(kWidgetDesign).replace(std::string(kWidgetDesign).find("\"d1\""), 4, "\"d4\"")
                         .insert(1, "\"built_in\":true,");
  auto skipped = merge({PackTableRows{"designs", {good, other_id, broken, built_in}}});
  ASSERT_TRUE(skipped) << to_text(skipped.error());
  EXPECT_EQ(text("SELECT id || ' ' || kind || ' ' || name FROM designs"), "d1 widget Goal bar");
  ASSERT_EQ(skipped->size(), 3u);
  EXPECT_EQ((*skipped)[0], (SkippedPackRow{"designs", "d2", "its design belongs to another id"}));
  // Only the start is fixed; the rest is the parser's own message.
  EXPECT_TRUE((*skipped)[1].reason.starts_with("its design can't be read: ")) << (*skipped)[1].reason;
  EXPECT_EQ((*skipped)[2], (SkippedPackRow{"designs", "d4", "Built-in designs ship with the app and can't be saved as your own."}));
}

// The command is good and comes first, then an identity points to viewer 99, who doesn't exist.
// That is a database error and not a listed problem, so the whole transaction is undone and the
// command is gone too.
TEST_F(PackMerge, AFailingRowLeavesNothingOfThePack) {
  auto r = merge({PackTableRows{"commands", {keyed_row(command("c1", "!hello"), "command")}},
                  table("viewer_identities", {R"({"platform":"twitch","user_id":"u","viewer_id":99,"login":"x",)"
                                              R"("display_name":"X","first_seen":1,"last_seen":1})"})});
  ASSERT_FALSE(r);
  EXPECT_NE(to_text(r.error()).find("FOREIGN KEY"), std::string::npos) << to_text(r.error());
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 0);
}

// A pack brings a record through the same check the program runs before it
// saves one itself, so nothing a page would refuse comes in by a pack: the
// row is left out, named with the very reason the save gives.
TEST_F(PackMerge, RecordsGetTheChecksOfTheirOwnSave) {
  // Starts from a default rule and changes one thing, so the script tag is what the check objects
  // to. The next rule does the same with its CSS, under an id of its own to keep the two rows
  // apart.
  core::AlertRule script = core::default_alert_rules().front();
  script.variations.front().html = "<b>{name}</b><script>alert(1)</script>";
  core::AlertRule import = core::default_alert_rules().front();
  import.id = "css_import";
  import.variations.front().css = "@import url(https://evil.example/x.css);";
  // Only the id and name are set, which is not enough for the timer's save to accept it.
  core::Timer silent;
  silent.id = "t1";
  silent.name = "Silent";
  core::Overlay tiny;
  tiny.id = "o1";
  tiny.name = "Tiny";
  tiny.token = "0123456789abcdef0123456789abcdef";
  // 10 by 10 is refused, while the 1920 by 1080 overlay in RowRules goes in.
  tiny.width = 10;
  tiny.height = 10;
  // Reshapes the record into a table row: widgets becomes text, created_at is added and the design
  // member is taken out.
  json::Value tiny_row = json::to_value(tiny);
  tiny_row["widgets"] = "[]";
  tiny_row["created_at"] = 1;
  tiny_row.erase("design");
  // Takes the name "!hello", so that "!Hello" from c2 is refused as already in use; upper and
  // lower case don't tell names apart.
  run("INSERT INTO commands(id, command) VALUES ('mine', '" + json::to_text(command("mine", "!hello")) + "')");

  // What the program's own saves say about the same records.
  const auto refusal = [](const StoreStatus& s) { return s ? std::string("saved") : to_text(s.error()); };
  const std::string script_text = refusal(save_alert_rule(db(), script));
  const std::string import_text = refusal(save_alert_rule(db(), import));
  const std::string taken_text = refusal(upsert_command(db(), command("c2", "!Hello")));
  const std::string name_text = refusal(upsert_command(db(), command("c3", "no bang")));
  const std::string timer_text = refusal(upsert_timer(db(), silent));
  const std::string goal_text = refusal(upsert_goal(db(), goal("g1", "   ")));
  const std::string overlay_text = refusal(insert_overlay_row(db(), tiny));
  // Stops the test if any save went through, since there would then be no refusal to compare with
  // and an extra row would upset the counts at the end.
  for (const auto& t : {script_text, import_text, taken_text, name_text, timer_text, goal_text, overlay_text}) {
    ASSERT_NE(t, "saved");
  }
  EXPECT_TRUE(script_text.ends_with("custom HTML can't use <script>: custom alerts are HTML and CSS only")) << script_text;
  EXPECT_TRUE(import_text.ends_with("@import isn't allowed; paste the CSS itself.")) << import_text;

  json::Value rule_row = keyed_row(script, "rule");
  rule_row["position"] = 0;
  rule_row["updated_at"] = 1;
  json::Value import_row = keyed_row(import, "rule");
  import_row["position"] = 1;
  import_row["updated_at"] = 1;
  // The order of the tables here sets the order of the skipped list. One setting, one overlay,
  // three rules, one goal, two commands and one timer make the nine entries expected below.
  auto skipped = merge({PackTableRows{"settings", {obj(R"({"key":"filter","value":"{\"words\":1}","updated_at":1})")}},
                        PackTableRows{"overlays", {tiny_row}},
                        PackTableRows{"alert_rules", {rule_row, import_row, obj(R"({"id":"raw","position":2,"rule":"{1:2}","updated_at":1})")}},
                        PackTableRows{"goals", {keyed_row(goal("g1", "   "), "goal")}},
                        PackTableRows{"commands", {keyed_row(command("c2", "!Hello"), "command"),
                                                   keyed_row(command("c3", "no bang"), "command")}},
                        PackTableRows{"timers", {keyed_row(silent, "timer")}}});
  ASSERT_TRUE(skipped) << to_text(skipped.error());
  ASSERT_EQ(skipped->size(), 9u);
  EXPECT_EQ((*skipped)[0].table, "settings");
  EXPECT_EQ((*skipped)[0].name, "filter");
  EXPECT_TRUE((*skipped)[0].reason.starts_with("it can't be read: ")) << (*skipped)[0].reason;
  // The whole text must equal what the save gave, so a check that words its refusal differently on
  // import fails here.
  EXPECT_EQ((*skipped)[1], (SkippedPackRow{"overlays", "o1", overlay_text}));
  EXPECT_EQ((*skipped)[2], (SkippedPackRow{"alert_rules", script.id, script_text}));
  EXPECT_EQ((*skipped)[3], (SkippedPackRow{"alert_rules", "css_import", import_text}));
  // The text is {1:2}, and column 2 is the digit where a quoted key was due.
  EXPECT_EQ((*skipped)[4], (SkippedPackRow{"alert_rules", "raw", "its rule can't be read: key must be a string at line 1 column 2"}));
  EXPECT_EQ((*skipped)[5], (SkippedPackRow{"goals", "g1", goal_text}));
  EXPECT_EQ((*skipped)[6], (SkippedPackRow{"commands", "c2", taken_text}));
  EXPECT_EQ((*skipped)[7], (SkippedPackRow{"commands", "c3", name_text}));
  EXPECT_EQ((*skipped)[8], (SkippedPackRow{"timers", "t1", timer_text}));
  for (std::string_view t : {"settings", "overlays", "alert_rules", "goals", "timers"}) {
    EXPECT_EQ(number("SELECT COUNT(*) FROM " + std::string(t)), 0) << t;
  }
  // Only "mine", which was there before the merge.
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands"), 1);
}

}  // namespace
}  // namespace corvalith::store
