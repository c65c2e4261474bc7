/*
 * Checks how new rule ids spread from a JSON config to stored overlays and designs. A table of
 * small configs covers the list rule by itself; the database tests then insert rows by plain SQL,
 * run the extension in one write transaction and read the columns back as text. Creation times are
 * chosen so that the expected lists also pin the processing order. The last test plants a damaged
 * row behind a good one to show that a failure keeps no part of the work.
 */
#include "store/tables/alerts/alert_rule_widgets.hpp"

#include <limits>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "core/design/design.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

// The parse result is dereferenced unchecked, so `text` has to be valid JSON.
json::Value value(std::string_view text) { return *json::parse_value(text); }

TEST(AddRuleIds, OnlyAListThatNamesTheOldRuleGrows) {
  struct Case {
    std::string_view config;
    std::vector<std::string> new_ids;
    std::string_view want;  // the config afterwards
    bool changed;
  };
  // Ids are compared with the list as it grows, so {"a","a"} adds one "a". With ["a","old"] only
  // "b" is missing and goes to the end, which still counts as a change. Entries that are not
  // strings are passed over and kept, the match is case-sensitive, and a plain string or a
  // top-level array is not taken for a list.
  const Case cases[] = {
      {R"({"rule_ids":["old"]})", {"a", "b"}, R"({"rule_ids":["old","a","b"]})", true},
      {R"({"rule_ids":["old","a","b"]})", {"a", "b"}, R"({"rule_ids":["old","a","b"]})", false},
      {R"({"rule_ids":["a","old"]})", {"a", "b"}, R"({"rule_ids":["a","old","b"]})", true},
      {R"({"rule_ids":["old"]})", {"a", "a"}, R"({"rule_ids":["old","a"]})", true},
      {R"({"rule_ids":[1,"old",null]})", {"a"}, R"({"rule_ids":[1,"old",null,"a"]})", true},
      {R"({"rule_ids":[]})", {"a"}, R"({"rule_ids":[]})", false},
      {R"({"rule_ids":["other"]})", {"a"}, R"({"rule_ids":["other"]})", false},
      {R"({"rule_ids":["OLD"]})", {"a"}, R"({"rule_ids":["OLD"]})", false},
      {R"({"rule_ids":"old"})", {"a"}, R"({"rule_ids":"old"})", false},
      {R"({"theme":"old"})", {"a"}, R"({"theme":"old"})", false},
      {R"(["old"])", {"a"}, R"(["old"])", false},
  };
  for (const auto& c : cases) {
    json::Value config = value(c.config);
    EXPECT_EQ(add_rule_ids_where_listed(config, "old", c.new_ids), c.changed) << c.config;
    // Comparing the whole text checks that the entries kept their order and that an unchanged
    // config stayed as it was.
    EXPECT_EQ(json::value_to_text(config), c.want) << c.config;
  }
}

class AlertRuleWidgetsTest : public testing::StoreTest {
 protected:
  // The id serves as the token too, so each overlay in a test needs its own. The values are pasted
  // between single quotes, so none of them may contain one.
  void overlay(std::string_view id, std::string_view widgets, std::int64_t created) {
    run(fmt::format("INSERT INTO overlays(id, name, token, width, height, widgets, created_at, updated_at) VALUES "
                    "('{}', 'O', '{}', 1920, 1080, '{}', {}, {})",
                    id, id, widgets, created, created));
  }
  // The times go into the row's columns and also sit inside the JSON document, two copies that the
  // extension has to keep equal. The document is bound as a parameter, so its text needs no
  // quoting.
  void design(const core::Design& d, std::string_view kind) {
    auto r = db().with_write_transaction([&](Connection& c) {
      return execute(c, "INSERT INTO designs(id, kind, name, data, created_at, updated_at) VALUES (?1, ?2, 'D', ?3, ?4, ?5)",
                     {d.id, kind, json::to_text(d), d.created_at, d.updated_at});
    });
    ASSERT_TRUE(r) << to_text(r.error());
  }
  // The old id is fixed as "old" and the two new ones are in the order they must be appended. An
  // error from the extension leaves through the transaction, which then keeps nothing.
  StoreResult<AlertWidgetChanges> extend(std::int64_t now) {
    const std::vector<std::string> ids{"old_twitch", "old_twitch_rest"};
    return db().with_write_transaction([&](Connection& c) { return extend_alert_widget_rule_ids(c, "old", ids, now); });
  }
  std::string text(const std::string& sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_one(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : "";
  }
};

constexpr std::string_view kListsOld = R"({"rule_ids":["old"]})";

// Doubled braces are fmt's escape for single ones. The key order matters, because the test
// compares the stored widgets column as one exact string.
std::string widget_json(std::string_view kind, std::string_view config) {
  return fmt::format(R"({{"id":"w","kind":"{}","x":0,"y":0,"w":10,"h":10,"config":{}}})", kind, config);
}

core::Widget alert_box() {
  return core::new_widget("box", core::WidgetKind::Alerts, 0, 0, 10, 10, value(kListsOld));
}

// The base for every design in the test: one scene with one alert box listing "old". Callers swap
// the content or set a flag to reach the other cases.
core::Design scene_design(std::string id, std::int64_t created, std::int64_t updated) {
  core::Design d;
  d.id = std::move(id);
  d.name = "D";
  d.content = core::Scene{"brb", "Break", 1920, 1080, std::nullopt, {alert_box()}};
  d.created_at = created;
  d.updated_at = updated;
  return d;
}

TEST_F(AlertRuleWidgetsTest, AlertBoxesThatShowedTheOldRuleShowTheNewOnes) {
  // The chat widget carries the same list as the alert box, so a change that ignored the widget
  // kind would show up in the text comparison below.
  overlay("listed", "[" + widget_json("alerts", kListsOld) + "," + widget_json("chat", kListsOld) + "]", 2);
  overlay("other", "[" + widget_json("alerts", R"({"rule_ids":["tip"]})") + "]", 1);
  overlay("also", "[" + widget_json("alerts", kListsOld) + "]", 3);

  design(scene_design("scene", 1, 10), "scene");
  core::Design theme = scene_design("theme", 1, 10);
  // The same scene moves one level down, so the alert box is found only by walking the theme's
  // scenes.
  theme.content = core::ThemeContent{{std::get<core::Scene>(theme.content)}, std::nullopt};
  design(theme, "theme");
  core::Design built_in = scene_design("built_in", 0, 10);
  built_in.built_in = true;
  design(built_in, "scene");
  core::Design branded = scene_design("branded", 0, 10);
  branded.branded = true;
  design(branded, "scene");
  core::Design widget = scene_design("widget", 0, 10);
  // A widget design has no layers: its own kind and config decide. The label below has the same
  // config but another kind, and must stay as it is.
  widget.content = core::WidgetContent{core::WidgetKind::Alerts, 400, 200, value(kListsOld), json::Value::object()};
  design(widget, "widget");
  core::Design label = scene_design("label", 0, 10);
  label.content = core::WidgetContent{core::WidgetKind::Label, 400, 200, value(kListsOld), json::Value::object()};
  design(label, "widget");
  // Its time is already past the `now` of 1'000, so it must move by one to 9'001. The next design
  // sits at the largest 64-bit value, where adding one would overflow, so its time has to stay
  // put.
  core::Design ahead = scene_design("ahead", 5, 9'000);
  design(ahead, "scene");
  core::Design at_end = scene_design("at_end", 6, std::numeric_limits<std::int64_t>::max());
  design(at_end, "scene");

  auto changes = extend(1'000);
  ASSERT_TRUE(changes) << to_text(changes.error());
  EXPECT_EQ(changes->overlays, (std::vector<std::string>{"listed", "also"}));
  // Ordered by creation time: "widget" (0) comes before "scene" and "theme" (both 1) although it
  // was inserted after them, then "ahead" (5) and "at_end" (6).
  EXPECT_EQ(changes->designs, (std::vector<std::string>{"widget", "scene", "theme", "ahead", "at_end"}));

  EXPECT_EQ(text("SELECT widgets FROM overlays WHERE id = 'listed'"),
            "[" + widget_json("alerts", R"({"rule_ids":["old","old_twitch","old_twitch_rest"]})") + "," +
                widget_json("chat", kListsOld) + "]");
  // The inner ORDER BY feeds the rows to group_concat by id, which gives the joined text a fixed
  // order.
  EXPECT_EQ(text("SELECT group_concat(id || '=' || updated_at, ' ') FROM (SELECT * FROM overlays ORDER BY id)"),
            "also=1000 listed=1000 other=1");
  // Each pair is the column, then the time inside the document. Built-in, branded and label
  // designs keep 10 in both.
  EXPECT_EQ(text("SELECT group_concat(id || '=' || updated_at || '/' || json_extract(data, '$.updated_at'), ' ') FROM "
                 "(SELECT * FROM designs ORDER BY id)"),
            "ahead=9001/9001 at_end=9223372036854775807/9223372036854775807 branded=10/10 built_in=10/10 "
            "label=10/10 scene=1000/1000 theme=1000/1000 widget=1000/1000");
  auto scene = json::from_text<core::Design>(text("SELECT data FROM designs WHERE id = 'theme'"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(json::value_to_text(std::get<core::ThemeContent>(scene->content).scenes[0].layers[0].config),
            R"({"rule_ids":["old","old_twitch","old_twitch_rest"]})");

  // Done once, a second time finds nothing to add and writes nothing.
  auto again = extend(2'000);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, AlertWidgetChanges{});
  // Still 1000, not 2000: a row whose list gained nothing is not given a new time.
  EXPECT_EQ(number("SELECT MAX(updated_at) FROM overlays"), 1000);
}

TEST_F(AlertRuleWidgetsTest, ADamagedRowUndoesTheWholeExtension) {
  overlay("first", "[" + widget_json("alerts", kListsOld) + "]", 1);
  overlay("broken", "[{\"id\":\"w\"", 2);
  // "first" is created before "broken" and could be extended before the damage is met, yet its
  // time must read 1 afterwards, not 1000.
  auto r = extend(1'000);
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().is<StoreError::Damaged>()) << to_text(r.error());
  EXPECT_EQ(r.error().as<StoreError::Damaged>()->what, "overlay widgets");
  EXPECT_EQ(number("SELECT updated_at FROM overlays WHERE id = 'first'"), 1);

  // With the overlay made readable, the run gets as far as the designs, where the cut-off document
  // fails it. The overlay change made earlier in the same transaction must be gone as well.
  run("UPDATE overlays SET widgets = '[]' WHERE id = 'broken'");
  run("INSERT INTO designs(id, kind, name, data, created_at, updated_at) VALUES ('d', 'scene', 'D', '{\"schema\":', 0, 0)");
  r = extend(1'000);
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().is<StoreError::Damaged>()) << to_text(r.error());
  EXPECT_EQ(r.error().as<StoreError::Damaged>()->what, "design");
  // The detail has to carry the parser's position, so that the damaged spot can be found.
  EXPECT_NE(r.error().as<StoreError::Damaged>()->detail.find(" at line 1 column "), std::string::npos);
  EXPECT_EQ(number("SELECT updated_at FROM overlays WHERE id = 'first'"), 1);
}

}  // namespace
}  // namespace corvalith::store
