/*
 * Exercises overlay storage against a test database, from raw rows up to the calls that validate
 * and save. Rows that need fixed times or damaged columns are written by plain SQL in the fixture,
 * past the checks, and then read through the lookups. The later tests go the other way: they save
 * overlays built in memory, then compare the returned overlay with a fresh read or with the raw
 * columns. Failures are told apart by kind: Invalid for a refused overlay, Database for bad
 * columns or a refused row.
 */
#include "store/tables/design/overlays.hpp"

#include "base/time.hpp"
#include "store/ids.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

class OverlaysTest : public testing::StoreTest {
 protected:
  // Pastes its arguments into the SQL text, so id and widgets must hold no single quote. The
  // design goes in bare, so a caller passes either NULL or JSON with its own SQL quotes.
  std::string add(std::string id, std::string widgets, std::int64_t created, const char* design = "NULL") {
    const std::string token = random_hex_id();
    run("INSERT INTO overlays(id, name, token, width, height, widgets, created_at, updated_at, design) VALUES ('" + id +
        "', 'O', '" + token + "', 1920, 1080, '" + widgets + "', " + std::to_string(created) + ", 0, " + design + ")");
    return token;
  }
  // Reads a single text value. A failed query marks the test as failed but returns an empty
  // string, so the remaining checks still run.
  std::string text(const std::string& sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_one(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : "";
  }
};

TEST_F(OverlaysTest, OverlaysAreFoundByIdTokenAndWidgetKind) {
  const std::string w_label = R"([{"id":"w1","kind":"label","x":0,"y":0,"w":10,"h":10,"config":{}}])";
  // The word label sits in this chat widget's config, so a plain text search of the column would
  // wrongly match both rows.
  const std::string w_chat = R"([{"id":"w2","kind":"chat","x":0,"y":0,"w":10,"h":10,"config":{"kind":"label"}}])";
  // "b" is stored first but with the later time, so finding "a" at the front below can't come from
  // insertion order.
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
  // Near misses: other letter case, one character short, one too many, and the right length with a
  // letter outside hex. Each must give a successful empty result, not an error.
  for (const std::string& t : {upper, t1.substr(1), t1 + "0", std::string(32, 'g')}) {
    EXPECT_EQ(*find_overlay_by_token(db(), t), std::nullopt) << t;
  }
  auto all = list_overlays(db());
  ASSERT_EQ(all->size(), 2u);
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
  // Renewing the token leaves the creation time of 1 alone.
  EXPECT_EQ(number("SELECT created_at FROM overlays"), 1);
  EXPECT_EQ(to_text(regenerate_overlay_token(db(), "zz").error()), "overlay not found");
  ASSERT_TRUE(delete_overlay_row(db(), "a"));
  EXPECT_EQ(to_text(delete_overlay_row(db(), "a").error()), "overlay not found");
}

TEST_F(OverlaysTest, DamagedColumnsFailTheRead) {
  add("a", "not json", 1);
  EXPECT_TRUE(list_overlays(db()).error().is<StoreError::Database>());
  // Repairs the widgets first, so only the width can fail the read. 4294967296 is 2^32, which
  // would wrap to 0 if it were cut down to 32 bits.
  run("UPDATE overlays SET widgets = '[]', width = 4294967296");
  EXPECT_TRUE(get_overlay(db(), "a").error().is<StoreError::Database>());
}


// A valid overlay whose padded name, fixed id, repeated-letter token and old updated_at are easy
// to recognise, so a test can tell whether a save kept or replaced them. Each call returns a new
// object with the same id and token.
core::Overlay stage(std::string name = "  Stage  ") {
  core::Overlay o;
  o.id = "given-id";
  o.name = std::move(name);
  o.token = std::string(32, 'a');
  o.width = 1920;
  o.height = 1080;
  o.widgets = {core::new_widget("box", core::WidgetKind::Alerts, 10, 20, 300, 200, json::Value{{"rule_ids", {"follow"}}})};
  o.design = core::DesignRef{"molten", "in_game", false, true};
  o.updated_at = 5;
  return o;
}

bool is_lower_hex_token(std::string_view t) {
  return t.size() == 32 && t.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TEST_F(OverlaysTest, AnInsertGetsItsOwnIdAndTokenAndStoresTheCompactForms) {
  // Taken before the insert, so the check on updated_at proves a new stamp and not the 5 from
  // stage().
  const std::int64_t before = base::now_unix_ms();
  auto first = insert_overlay(db(), stage());
  ASSERT_TRUE(first) << to_text(first.error());
  EXPECT_EQ(first->id.size(), 26u);
  EXPECT_TRUE(is_lower_hex_token(first->token)) << first->token;
  EXPECT_EQ(first->name, "Stage");
  EXPECT_GE(first->updated_at, before);
  EXPECT_EQ(*get_overlay(db(), first->id), *first);
  // Joins both columns into one string, which pins the key order, the lack of spaces and that
  // false flags are written out.
  EXPECT_EQ(text("SELECT widgets || ' ' || design FROM overlays"),
            R"([{"id":"box","kind":"alerts","x":10,"y":20,"w":300,"h":200,"config":{"rule_ids":["follow"]}}] )"
            R"({"id":"molten","scene":"in_game","branded":false,"follows":true})");
  EXPECT_EQ(number("SELECT created_at = updated_at FROM overlays"), 1);

  // A copy of a stored overlay is a second overlay with the same widgets.
  auto copy = insert_overlay(db(), *first);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->id, first->id);
  EXPECT_NE(copy->token, first->token);
  EXPECT_EQ(copy->widgets, first->widgets);

  core::Overlay blank = stage();
  blank.widgets.clear();
  blank.design.reset();
  auto b = insert_overlay(db(), blank);
  ASSERT_TRUE(b);
  // Joining text with NULL gives NULL in SQL, so IFNULL is needed to see that a missing design is
  // stored as NULL.
  EXPECT_EQ(text("SELECT widgets || ' ' || IFNULL(design, 'null') FROM overlays WHERE id = '" + b->id + "'"), "[] null");
}

TEST_F(OverlaysTest, TheCheckRefusesBeforeAnyWrite) {
  core::Overlay spaces = stage("   ");
  core::Overlay tiny = stage();
  // One below the smallest allowed width of 320.
  tiny.width = 319;
  core::Overlay twice = stage();
  twice.widgets.push_back(twice.widgets[0]);
  struct Case {
    // A reference, so the overlays above must outlive the table.
    const core::Overlay& overlay;
    std::string_view message;
  };
  const Case cases[] = {
      {spaces, "the name can't be empty or longer than 60 characters"},
      {tiny, "the canvas must be between 320\u00D7180 and 7680\u00D74320"},
      {twice, "two widgets share the id 'box'"},
  };
  // This row has the same id as the refused overlays, so an upsert or update that wrote anyway
  // would change its name.
  ASSERT_TRUE(insert_overlay_row(db(), stage("Kept")));
  for (const auto& c : cases) {
    // The braces run all three writers before the first check in the body.
    for (auto r : {insert_overlay(db(), c.overlay), upsert_overlay(db(), c.overlay), update_overlay(db(), c.overlay)}) {
      ASSERT_FALSE(r) << c.message;
      EXPECT_TRUE(r.error().is<StoreError::Invalid>());
      EXPECT_EQ(to_text(r.error()), c.message);
    }
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM overlays"), 1);
  EXPECT_EQ(get_overlay(db(), "given-id")->name, "Kept");
  // The same token twice is the table's refusal.
  core::Overlay other = stage();
  other.id = "other";
  // Only the id differs from the stored row, so the refusal can only come from the token.
  EXPECT_TRUE(insert_overlay_row(db(), other).error().is<StoreError::Database>());
}

TEST_F(OverlaysTest, SavingUnderItsOwnIdKeepsTheStoredToken) {
  auto inserted = upsert_overlay(db(), stage());
  ASSERT_TRUE(inserted) << to_text(inserted.error());
  EXPECT_EQ(inserted->id, "given-id");
  EXPECT_TRUE(is_lower_hex_token(inserted->token));
  EXPECT_NE(inserted->token, stage().token);
  // A recognisable creation time, to show that the second save doesn't reset it.
  run("UPDATE overlays SET created_at = 7");

  core::Overlay changed = stage("  Renamed ");
  // The caller's token must lose to the stored one.
  changed.token = std::string(32, 'b');
  changed.width = 1280;
  changed.height = 720;
  changed.widgets.clear();
  changed.design.reset();
  const std::int64_t before = base::now_unix_ms();
  auto saved = upsert_overlay(db(), changed);
  ASSERT_TRUE(saved) << to_text(saved.error());
  EXPECT_EQ(saved->token, inserted->token);
  EXPECT_EQ(saved->name, "Renamed");
  EXPECT_EQ(saved->width, 1280);
  EXPECT_TRUE(saved->widgets.empty());
  EXPECT_EQ(saved->design, std::nullopt);
  EXPECT_GE(saved->updated_at, before);
  EXPECT_EQ(number("SELECT created_at FROM overlays"), 7);
  EXPECT_EQ(*get_overlay(db(), "given-id"), *saved);

  ASSERT_TRUE(delete_overlay_row(db(), "given-id"));
  // With the row gone an update fails, where an upsert would insert.
  EXPECT_EQ(to_text(update_overlay(db(), changed).error()), "overlay not found");
}

TEST_F(OverlaysTest, PresetsMakeFullHdOverlays) {
  struct Case {
    core::OverlayPreset preset;
    std::vector<std::string> widget_ids;
  };
  const Case cases[] = {
      {core::OverlayPreset::Starter, {"alerts", "chat", "events"}},
      {core::OverlayPreset::AlertsOnly, {"alerts"}},
      {core::OverlayPreset::ChatOnly, {"chat"}},
      {core::OverlayPreset::Blank, {}},
  };
  for (const auto& c : cases) {
    auto o = create_overlay(db(), "  Main  ", c.preset);
    ASSERT_TRUE(o) << to_text(o.error());
    EXPECT_EQ(*get_overlay(db(), o->id), *o);
    EXPECT_EQ(o->name, "Main");
    EXPECT_TRUE(is_lower_hex_token(o->token));
    // Packs both sides into one number, 19201080, so one check covers width and height.
    EXPECT_EQ(o->width * 10000 + o->height, 1920 * 10000 + 1080);
    std::vector<std::string> ids;
    for (const auto& w : o->widgets) ids.push_back(w.id);
    EXPECT_EQ(ids, c.widget_ids);
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM overlays WHERE widgets = '[]' AND design IS NULL"), 1);
  EXPECT_EQ(to_text(create_overlay(db(), " ", core::OverlayPreset::Blank).error()),
            "the name can't be empty or longer than 60 characters");
  // One row per preset; the refused blank name added none.
  EXPECT_EQ(number("SELECT COUNT(*) FROM overlays"), 4);
}

}  // namespace
}  // namespace corvalith::store
