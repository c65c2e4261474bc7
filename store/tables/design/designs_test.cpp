/*
 * Checks which designs are refused, what an insert or update leaves in the row, and how lists are
 * ordered. Rows are prepared either through insert_design or with store_raw, which skips the
 * checks. Some tests then edit the stored JSON with SQL to reach states that a normal save doesn't
 * produce. Results are compared both as returned designs and as raw columns, because the document
 * and its columns can differ.
 */
#include "store/tables/design/designs.hpp"

#include <limits>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Design;

// Passes the design check as it stands, so a case can spoil one field. The times 100 and 200 are
// fixed because later expectations name them.
Design scene_design(std::string id, std::string name = "Scene look") {
  Design d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.content = core::Scene{"brb", "Be right back", 1920, 1080, std::nullopt, {}};
  d.created_at = 100;
  d.updated_at = 200;
  return d;
}

// Differs from the scene only in its content, which is what decides the kind.
Design widget_design(std::string id) {
  Design d = scene_design(std::move(id));
  d.content = core::WidgetContent{core::WidgetKind::Label, 40, 20, json::Value::object(), json::Value::object()};
  return d;
}

class DesignsTest : public testing::StoreTest {
 protected:
  // On failure the test is marked as failed and an empty text returned, so the caller goes on
  // without reading an absent value.
  std::string text(std::string_view sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_one(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : "";
  }
  // A stored row written as it is, without the checks.
  void store_raw(const Design& d, std::string_view kind) {
    auto r = db().with_write_transaction([&](Connection& c) {
      return execute(c, "INSERT INTO designs(id, kind, name, data, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     {d.id, kind, d.name, json::to_text(d), d.created_at, d.updated_at});
    });
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(r) << to_text(r.error());
  }
};

TEST_F(DesignsTest, RefusalsComeBeforeAnyRead) {
  struct Case {
    const char* name;
    void (*change)(Design&);
    std::string_view message;
  };
  const Case cases[] = {
      {"built in", [](Design& d) { d.built_in = true; },
       "Built-in designs ship with the app and can't be saved as your own."},
      {"branded", [](Design& d) { d.branded = true; },
       "Built-in designs ship with the app and can't be saved as your own."},
      {"newer format", [](Design& d) { d.schema = 4; },
       "This design was made by a newer Corvalith (design format 4). Update Corvalith, then try again."},
      {"the design check", [](Design& d) { d.name = "  "; },
       "name: give the design a name of 1 to 60 characters."},
  };
  // With this row present, an insert would fail as a database error and an update could succeed.
  // Getting Invalid from both shows that the check comes first.
  store_raw(scene_design("kept"), "scene");
  for (const auto& c : cases) {
    // A fresh valid design for each case, so that one change alone causes the refusal.
    Design d = scene_design("kept");
    c.change(d);
    for (auto r : {insert_design(db(), d), update_design(db(), d, false, std::nullopt)}) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_TRUE(r.error().is<StoreError::Invalid>()) << c.name;
      EXPECT_EQ(to_text(r.error()), c.message) << c.name;
    }
  }
  // None of the refused updates has touched the row.
  EXPECT_EQ(*get_design(db(), "kept"), scene_design("kept"));
  Design format3 = scene_design("three");
  // Format 3 passes where format 4 was refused above, which puts the limit between them.
  format3.schema = 3;
  EXPECT_TRUE(check_design_storable(format3));
}

TEST_F(DesignsTest, InsertStoresTheDesignAsGiven) {
  const Design d = scene_design("a", "  Spaced  ");
  auto r = insert_design(db(), d);
  ASSERT_TRUE(r) << to_text(r.error());
  EXPECT_EQ(*r, d);
  EXPECT_EQ(text("SELECT kind || '/' || name || '/' || created_at || '/' || updated_at FROM designs"),
            "scene/Spaced/100/200");
  EXPECT_EQ(*get_design(db(), "a"), d);  // the document keeps the blanks
  // A second insert with the same id is a database error, not a replacement, and the first row
  // stays alone.
  auto again = insert_design(db(), d);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is<StoreError::Database>()) << to_text(again.error());
  EXPECT_EQ(number("SELECT COUNT(*) FROM designs"), 1);
  EXPECT_TRUE(insert_design(db(), widget_design("w")));
  EXPECT_EQ(text("SELECT kind FROM designs WHERE id = 'w'"), "widget");
}

TEST_F(DesignsTest, UpdateKeepsOriginAndBirthAndMovesTimeForward) {
  Design stored = scene_design("d");
  // The stored origin has no source, which the fill further down depends on.
  stored.origin = core::Origin{core::OriginType::Import, "Gallery", std::nullopt};
  store_raw(stored, "scene");

  Design next = scene_design("d", "  Renamed  ");
  // The origin and both times sent here must all lose: the stored design supplies the origin and
  // creation time, and the clock supplies the update time.
  next.origin = core::Origin{core::OriginType::Scratch, "elsewhere", "pack-7"};
  next.created_at = 999;
  next.updated_at = 1;
  next.schema = 2;  // nothing in it needs more than format 1
  const std::int64_t before = base::now_unix_ms();
  auto r = update_design(db(), next, false, std::nullopt);
  ASSERT_TRUE(r) << to_text(r.error());
  EXPECT_EQ(r->origin, stored.origin);
  EXPECT_EQ(r->created_at, 100);
  // Not strictly greater, since the save can fall in the same millisecond.
  EXPECT_GE(r->updated_at, before);
  EXPECT_EQ(r->name, "Renamed");
  EXPECT_EQ(r->schema, 1u);
  EXPECT_EQ(*get_design(db(), "d"), *r);
  // The last part is 1 when the column and the document hold the same update time.
  EXPECT_EQ(text("SELECT name || '/' || created_at || '/' || (updated_at = json_extract(data, '$.updated_at')) FROM designs"),
            "Renamed/100/1");

  // The pack import fills a missing source, and never replaces one.
  r = update_design(db(), next, true, std::nullopt);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->origin.source, "pack-7");
  // Filling the source leaves the rest of the stored origin alone, so "elsewhere" is not taken
  // over.
  EXPECT_EQ(r->origin.from, "Gallery");
  next.origin.source = "pack-8";
  EXPECT_EQ(update_design(db(), next, true, std::nullopt)->origin.source, "pack-7");

  // A stored time ahead of the clock moves on by one, and stops at the end.
  for (std::int64_t ahead : {base::now_unix_ms() + 3'600'000, std::numeric_limits<std::int64_t>::max() - 1,
                             std::numeric_limits<std::int64_t>::max()}) {
    // Only the document's time is set ahead, because update_design takes the stored time from
    // there and not from the column.
    run("UPDATE designs SET data = json_set(data, '$.updated_at', " + std::to_string(ahead) + ")");
    auto moved = update_design(db(), next, false, std::nullopt);
    ASSERT_TRUE(moved) << to_text(moved.error());
    // The maximum less one moves to the maximum; the maximum itself stays, so at that point the
    // time no longer advances.
    EXPECT_EQ(moved->updated_at, ahead == std::numeric_limits<std::int64_t>::max() ? ahead : ahead + 1) << ahead;
  }
}

TEST_F(DesignsTest, UpdateRefusesStaleMissingDamagedAndOtherKinds) {
  store_raw(scene_design("d"), "scene");
  // The stored time is 200, so 199 stands for a copy loaded before the last change.
  auto stale = update_design(db(), scene_design("d"), false, 199);
  ASSERT_FALSE(stale);
  EXPECT_EQ(to_text(stale.error()), "this design changed since it was loaded");
  auto fresh = update_design(db(), scene_design("d"), false, 200);
  ASSERT_TRUE(fresh) << to_text(fresh.error());
  // Both editors started from 200. The first save moved the time to the clock's, so the same
  // expected value no longer matches.
  EXPECT_FALSE(update_design(db(), scene_design("d"), false, 200));  // the first editor's save moved it on

  auto missing = update_design(db(), scene_design("nope"), false, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(to_text(missing.error()), "design not found");

  // No expected time is given, so the refusal can only come from the kind.
  auto became = update_design(db(), widget_design("d"), false, std::nullopt);
  ASSERT_FALSE(became);
  EXPECT_EQ(to_text(became.error()), "This design is a scene design; it can't become a widget design.");
  // An alert is needed to reach the wording with "an", which the scene case above doesn't show.
  Design alert = scene_design("al");
  alert.content = core::AlertContent{};
  store_raw(alert, "alert");
  Design theme = scene_design("al");
  theme.content = core::ThemeContent{{core::Scene{"brb", "Break", 1920, 1080, std::nullopt, {}}}, std::nullopt};
  auto to_theme = update_design(db(), theme, false, std::nullopt);
  ASSERT_FALSE(to_theme);
  EXPECT_EQ(to_text(to_theme.error()), "This design is an alert design; it can't become a theme design.");

  // The object is never closed, so parsing fails. The update reports Damaged, while reading an
  // unreadable row through get or list gives a Database error.
  run("UPDATE designs SET data = '{\"schema\":1' WHERE id = 'd'");
  auto damaged = update_design(db(), scene_design("d"), false, std::nullopt);
  ASSERT_FALSE(damaged);
  ASSERT_TRUE(damaged.error().is<StoreError::Damaged>()) << to_text(damaged.error());
  EXPECT_EQ(damaged.error().as<StoreError::Damaged>()->what, "design");
  // The detail carries the JSON reader's position; the column number is left open.
  EXPECT_NE(damaged.error().as<StoreError::Damaged>()->detail.find(" at line 1 column "), std::string::npos);
}

TEST_F(DesignsTest, ListNewestFirstThenById) {
  EXPECT_TRUE(list_designs(db())->empty());
  Design b = scene_design("b");
  Design a = scene_design("a");
  Design newest = widget_design("c");
  newest.updated_at = 300;
  // Inserted as b, c, a, so neither insertion order nor plain id order gives the expected c, a, b.
  // The newest time puts c first, and a and b share 200 and fall back to their ids.
  for (const auto& d : {b, newest, a}) ASSERT_TRUE(insert_design(db(), d));
  auto list = list_designs(db());
  ASSERT_TRUE(list) << to_text(list.error());
  std::vector<std::string> ids;
  for (const auto& d : *list) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));

  // An empty array is valid JSON but not a design. That one row fails the whole list, not just its
  // own entry.
  run("UPDATE designs SET data = '[]' WHERE id = 'b'");
  auto broken = list_designs(db());
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is<StoreError::Database>()) << to_text(broken.error());
  EXPECT_TRUE(get_design(db(), "b").error().is<StoreError::Database>());

  EXPECT_TRUE(delete_design(db(), "a"));
  // The row is already gone, so a repeated delete is an error and not a silent success.
  auto gone = delete_design(db(), "a");
  ASSERT_FALSE(gone);
  EXPECT_EQ(to_text(gone.error()), "design not found");
  EXPECT_EQ(to_text(get_design(db(), "a").error()), "design not found");
}

}  // namespace
}  // namespace corvalith::store
