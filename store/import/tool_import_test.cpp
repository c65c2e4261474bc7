/*
 * These tests feed hand-built exports to the tool importer and check both the report it returns
 * and the rows left in the database. A test seeds viewers or raw rows, runs the import through
 * apply() or preview(), then compares labels() of the report lists and rows() of the tables with
 * exact text. Many tests import several times in a row, and each later expectation builds on what
 * the earlier imports stored, so the order of steps matters. The last test goes through
 * import_apply and import_preview, the outer calls that also deal with the backup and the answer's
 * JSON.
 */
#include "store/import/tool_import.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "store/backup/backup_list.hpp"
#include "store/import/import_chat_bot.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;

// Each helper opens its own transaction or reader connection, so rows() called after apply() reads
// what the import has already committed.
class ToolImport : public testing::StoreTest {
 protected:
  // A known viewer: one identity on the platform, and a balance when given.
  void viewer(std::int64_t id, std::string_view platform, std::string_view user_id, std::string_view login,
              std::optional<std::int64_t> points = std::nullopt, std::int64_t last_seen = 1) {
    // OR IGNORE lets one viewer id be given a second identity without a clash. The login also
    // serves as the display name, since ?4 is used twice.
    auto r = db().with_write_transaction([&](Connection& c) -> StoreStatus {
      CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT OR IGNORE INTO viewers(id) VALUES (?1)", {id}));
      CORVALITH_CHECK_OR_RETURN(execute(c,
                    "INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, "
                    "first_seen, last_seen) VALUES (?1, ?2, ?3, ?4, ?4, 1, ?5)",
                    {platform, user_id, id, login, last_seen}));
      // Without points there is no balance row at all, which is a different state from a stored
      // balance of 0. BalancesConflictAndAreSetNotAdded seeds an explicit 0 for alpha.
      if (points) {
        CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO loyalty_balances(viewer_id, points, updated_at) VALUES (?1, ?2, 1)",
                      {id, *points}));
      }
      return {};
    });
    // ASSERT_TRUE leaves this helper only; the calling test carries on with the failure recorded.
    ASSERT_TRUE(r) << to_text(r.error());
  }

  // Runs the import in one write transaction. The final true makes it write, and replace decides
  // whether a conflicting stored value is overwritten or kept. An error fails the test and gives
  // an empty vector.
  std::vector<ImportSection> apply(const ToolExport& e, bool replace) {
    auto r = db().with_write_transaction([&](Connection& c) { return run_tool_import(c, e, replace, true); });
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    std::vector<ImportSection> out;
    if (r) {
      // The kind in each pair is dropped, so callers pick a section by its position.
      for (auto& [k, s] : *r) out.push_back(std::move(s));
    }
    return out;
  }

  // Runs the same import with both flags false, so it reports conflicts without settling or
  // writing anything. It needs no more than a reader connection.
  std::vector<ImportSection> preview(const ToolExport& e) {
    auto r = db().with_reader_connection([&](Connection& c) { return run_tool_import(c, e, false, false); });
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    std::vector<ImportSection> out;
    if (r) {
      for (auto& [k, s] : *r) out.push_back(std::move(s));
    }
    return out;
  }

  // Turns a query result into comparable text: "|" between columns and a line break after every
  // row, so one row of 1 and 10 becomes "1|10\n" and no rows become an empty string. JSON read
  // back this way carries the line break too, which a JSON parser accepts as white space.
  std::string rows(std::string_view sql) {
    auto r = db().with_reader_connection([&](Connection& c) {
      return query_rows(c, sql, {}, [](const Row& row) -> StoreResult<std::string> {
        std::string line;
        for (int i = 0; i < row.column_count(); ++i) {
          if (i > 0) line += "|";
          auto t = row.type(i);
          // The type is asked for each value because SQLite columns can hold different types from
          // row to row. NULL is spelled out so that it can't be mistaken for empty text.
          if (*t == ColumnType::Null) {
            line += "NULL";
          } else if (*t == ColumnType::Integer) {
            line += std::to_string(*row.i64(i));
          } else {
            line += *row.text(i);
          }
        }
        return line;
      });
    });
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    std::string out;
    if (r) {
      for (const auto& l : *r) out += l + "\n";
    }
    return out;
  }
};

// Joins each entry as "label: detail", so one comparison covers the label, the reason and the
// order of entries.
std::vector<std::string> labels(const std::vector<ImportReportEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.label + ": " + e.detail);
  return out;
}

// The default source shows up in expected texts such as "Streamlabs lists riverfox twice". An
// empty platform stands for an export that doesn't say where its points belong.
ToolExport points_export(std::optional<Platform> platform, std::vector<PointsRow> rows,
                         ImportSource source = ImportSource::Streamlabs) {
  ToolExport e;
  e.kinds = {ImportKind::Points};
  e.points_platform = platform;
  e.points = std::move(rows);
  e.source = source;
  return e;
}

TEST_F(ToolImport, PointsRowsAreSkippedForTheirReasons) {
  // The user id lets one row find this viewer by id and another by login.
  viewer(1, "twitch", "42", "pixeltide");
  // The eight rows take different paths. "@RiverFox" and " riverfox " are the same name once the
  // spaces, the "@" and the case are set aside, so the second is a duplicate. The PixelTide row
  // carries an id and the next one doesn't, so they are caught later, when both lead to viewer 1.
  // The second Nightbot row is reported as a duplicate and not as a bot, so the name is remembered
  // even when its first row is skipped. A balance of -5 is treated as 0.
  const auto s = apply(points_export(Platform::Twitch,
                                     {
                                         {"@RiverFox", std::nullopt, 100},
                                         {" riverfox ", std::nullopt, 200},
                                         {"PixelTide", "42", 10},
                                         {"pixeltide", std::nullopt, 20},
                                         {"  @ ", std::nullopt, 5},
                                         {"Nightbot", std::nullopt, 500},
                                         {"nightbot", std::nullopt, 1},
                                         {"Zero", std::nullopt, -5},
                                     }),
                       false);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(labels(s[0].report.skipped),
            (std::vector<std::string>{
                "riverfox: Streamlabs lists riverfox twice; the first balance was used.",
                "pixeltide: Corvalith knows pixeltide and PixelTide as the same person; PixelTide's balance was used.",
                "  @ : It has no name.",
                "Nightbot: A chat bot; bots don't earn points in Corvalith.",
                "nightbot: Streamlabs lists nightbot twice; the first balance was used.",
                "Zero: They have 0 points, so there's nothing to bring over.",
            }));
  // Every row ends up in exactly one place: 6 skipped, 1 added and 1 waiting make 8.
  EXPECT_EQ(s[0].found, 8u);
  EXPECT_EQ(s[0].added, 1u);    // PixelTide's balance
  EXPECT_EQ(s[0].waiting, 1u);  // RiverFox, not seen yet
  EXPECT_EQ(rows("SELECT viewer_id, points FROM loyalty_balances"), "1|10\n");
  // The waiting row drops the "@" but keeps the spelling of the first row, and holds that row's
  // 100 points, not the 200 of the duplicate.
  EXPECT_EQ(rows("SELECT platform, login, user_id, needs_match, points, source FROM pending_points"),
            "twitch|RiverFox|NULL|0|100|streamlabs\n");
}

TEST_F(ToolImport, UnknownViewersWaitByIdOrName) {
  viewer(1, "twitch", "1", "known");
  viewer(2, "youtube", "UCx", "Same Name");
  // Viewer 1 is called "known" but has id "1", so the row with id "77" waits instead of paying
  // them. The second row is over the limit for a balance and is held as 1,000,000,000,000.
  const auto twitch = apply(points_export(Platform::Twitch,
                                          {
                                              {"known", "77", 5},  // an id nobody has: the name is not tried
                                              {"Big", std::nullopt, 2'000'000'000'000},
                                          }),
                            false);
  EXPECT_EQ(twitch[0].waiting, 2u);
  // A YouTube viewer with this very name exists, yet a row without a channel id isn't paid to
  // them. It is stored with needs_match set so that a person can decide.
  const auto youtube = apply(points_export(Platform::Youtube, {{"Same Name", std::nullopt, 9}}), false);
  EXPECT_EQ(youtube[0].needs_match, 1u);
  EXPECT_EQ(labels(youtube[0].needs_match_items),
            (std::vector<std::string>{
                "Same Name (9): YouTube names aren't unique and this list has no channel id, so Corvalith won't pay "
                "it automatically. Add their points by hand from their viewer card once they chat."}));
  // A row with an id is stored under "id:" and that id in place of its name, so "known" doesn't
  // appear here.
  EXPECT_EQ(rows("SELECT platform, login, user_id, needs_match, points FROM pending_points ORDER BY platform, login"),
            "twitch|Big|NULL|0|1000000000000\n"
            "twitch|id:77|77|0|5\n"
            "youtube|Same Name|NULL|1|9\n");
}

// Names that aren't UTF-8 (a tool's export in another encoding) are
// repaired before they are stored, so the next import can read them back.
TEST_F(ToolImport, TextThatIsNotUtf8IsRepairedBeforeItIsStored) {
  // The byte E9 announces a three-byte UTF-8 sequence, but nothing follows it, so the text is
  // invalid. Repair puts U+FFFD in its place, which is the bytes EF BF BD.
  const std::string latin1 = "Jos\xe9";  // "José" in Latin-1
  const std::string repaired = "Jos\xEF\xBF\xBD";
  apply(points_export(Platform::Twitch, {{latin1, std::nullopt, 5}, {"ok\xff" "x", std::string("i\xc0"), 7}}), false);
  // The id is repaired as well as the name, and the "id:" login is built from the repaired form.
  // "id:" comes before "Jos" here, so this order depends on logins sorting without regard to case;
  // by plain byte values "J" would come first.
  EXPECT_EQ(rows("SELECT login, user_id FROM pending_points ORDER BY login"),
            "id:i\xEF\xBF\xBD|i\xEF\xBF\xBD\n" + repaired + "|NULL\n");
  // The same raw bytes are sent again. They match the waiting row because the lookup uses the
  // repaired name.
  const auto again = apply(points_export(Platform::Twitch, {{latin1, std::nullopt, 5}}), false);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(labels(again[0].report.skipped),
            (std::vector<std::string>{repaired + ": Already waiting for them from an earlier import."}));
}

TEST_F(ToolImport, BalancesConflictAndAreSetNotAdded) {
  // The three balances cover the three outcomes for a known viewer: 0 is free to fill, 5 differs
  // from the export and 7 equals it.
  viewer(1, "kick", "a", "alpha", 0);
  viewer(2, "kick", "b", "beta", 5);
  viewer(3, "kick", "c", "gamma", 7);
  const auto e = points_export(Platform::Kick, {{"alpha", std::nullopt, 1500}, {"beta", std::nullopt, 2500},
                                                {"gamma", std::nullopt, 7}});
  const auto kept = apply(e, false);
  EXPECT_EQ(kept[0].added, 1u);  // a balance of 0 is not a conflict
  // Beta counts twice, once as a conflict and once as kept, because replace is false.
  EXPECT_EQ(kept[0].report.conflict_count, 1u);
  EXPECT_EQ(kept[0].report.kept_count, 1u);
  EXPECT_EQ(labels(kept[0].report.conflicts), (std::vector<std::string>{"beta: Corvalith has 5, Streamlabs has 2,500."}));
  EXPECT_EQ(labels(kept[0].report.skipped), (std::vector<std::string>{"gamma: Corvalith already has the same balance."}));
  EXPECT_EQ(rows("SELECT viewer_id, points FROM loyalty_balances ORDER BY viewer_id"), "1|1500\n2|5\n3|7\n");

  // Alpha now holds 1500 from the first run, so beta is the one balance left to replace. It
  // becomes 2500; adding would have made it 2505.
  const auto replaced = apply(e, true);
  EXPECT_EQ(replaced[0].report.replaced_count, 1u);
  EXPECT_EQ(rows("SELECT viewer_id, points FROM loyalty_balances ORDER BY viewer_id"), "1|1500\n2|2500\n3|7\n");

  // Points held by an earlier import.
  const auto held = points_export(Platform::Kick, {{"delta", std::nullopt, 10}, {"eps", std::nullopt, 10}});
  apply(held, false);
  // Waiting points are matched across tools and regardless of case: "Delta" from StreamElements
  // finds the "delta" held from Streamlabs. The same amount is skipped, and a different one, 11
  // against 10, is a conflict.
  const auto again = apply(points_export(Platform::Kick, {{"Delta", std::nullopt, 10}, {"eps", std::nullopt, 11}},
                                         ImportSource::StreamElements),
                           false);
  EXPECT_EQ(labels(again[0].report.skipped),
            (std::vector<std::string>{"Delta: Already waiting for them from an earlier import."}));
  EXPECT_EQ(labels(again[0].report.conflicts),
            (std::vector<std::string>{"eps: An earlier import is holding 10 for them; StreamElements has 11."}));
}

TEST_F(ToolImport, PointsWithoutAPlatformAndPreviewsWriteNothing) {
  viewer(1, "twitch", "1", "known", 3);
  // The label keeps the spaces of " x ", so the row is reported just as the export wrote it.
  const auto none = apply(points_export(std::nullopt, {{" x ", std::nullopt, 1}}), false);
  EXPECT_EQ(labels(none[0].report.skipped),
            (std::vector<std::string>{" x : Corvalith doesn't know which platform these points belong to."}));
  // Known has 3 points against 9 in the export, a conflict, while nobody is called "new", so that
  // row would wait. The preview counts both outcomes, and the tables checked below stay as they
  // were.
  const auto e = points_export(Platform::Twitch, {{"known", std::nullopt, 9}, {"new", std::nullopt, 4}});
  const auto p = preview(e);
  EXPECT_EQ(p[0].report.conflict_count, 1u);
  EXPECT_EQ(p[0].waiting, 1u);
  EXPECT_EQ(rows("SELECT points FROM loyalty_balances"), "3\n");
  EXPECT_EQ(rows("SELECT count(*) FROM pending_points"), "0\n");
}

TEST_F(ToolImport, TipsAreImportedOnce) {
  ToolExport e;
  e.kinds = {ImportKind::Tips};
  e.source = ImportSource::StreamElements;
  // The values are id, name, currency, provider, message, time and amount in minor units. The
  // second row repeats the id "t1" but has no message.
  e.tips = {{"t1", "Eve", "usd", "paypal", "gg", 10, 1234},
            {"t1", "Eve", "usd", "paypal", std::nullopt, 10, 1234},
            {"t2", "Bo", "JPY", "stripe", std::nullopt, 20, 500}};
  const auto first = apply(e, false);
  EXPECT_EQ(first[0].added, 2u);
  // The repeat is recognised although its message differs. 1234 minor units of "usd" print as
  // $12.34, with the currency code in lower case too.
  EXPECT_EQ(labels(first[0].report.skipped), (std::vector<std::string>{"Eve ($12.34): Listed twice; it was kept once."}));
  // The stored row has the message "gg", so the first of the two was kept. The currency stays as
  // the export wrote it, "usd" and "JPY".
  EXPECT_EQ(rows("SELECT source, source_id, occurred_at, name, amount_minor, currency, message, provider FROM "
                 "imported_tips ORDER BY source_id"),
            "streamelements|t1|10|Eve|1234|usd|gg|paypal\nstreamelements|t2|20|Bo|500|JPY|NULL|stripe\n");
  // Running the same export again adds nothing: all three rows are skipped, because the stored
  // tips are known by their source and id.
  const auto second = apply(e, false);
  EXPECT_EQ(second[0].added, 0u);
  EXPECT_EQ(second[0].report.skipped_count, 3u);
  EXPECT_EQ(second[0].report.skipped[2].detail, "Already imported.");
}

TEST_F(ToolImport, ANegativeTipIsSkippedNotCountedAsAdded) {
  ToolExport e;
  e.kinds = {ImportKind::Tips};
  e.source = ImportSource::StreamElements;
  // An amount of -500 is refused with a reason before it reaches the table, and the added count
  // must not include it.
  e.tips = {{"t1", "Eve", "usd", "paypal", std::nullopt, 10, -500}};
  const auto r = apply(e, false);
  EXPECT_EQ(r[0].added, 0u);
  ASSERT_EQ(r[0].report.skipped.size(), 1u);
  EXPECT_EQ(r[0].report.skipped[0].detail, "Corvalith can't use it: the amount can't be below zero.");
  EXPECT_EQ(rows("SELECT count(*) FROM imported_tips"), "0\n");
}

// The id is left empty because the import gives a new timer its own. The interval of 10 and the
// enabled flag differ from the stored timer in the test below, which makes a replacement visible.
core::Timer timer(std::string name, std::string message, std::vector<Platform> platforms = {}) {
  return core::Timer{"", std::move(name), std::move(message), 10, 5, std::move(platforms), true};
}

TEST_F(ToolImport, TimersMatchByTrimmedLowerCaseName) {
  const core::Timer stored{"T1", "Hype", "old", 30, 0, {Platform::Kick}, false};
  // The JSON is pasted between single quotes in the SQL, so the stored values used here must not
  // contain an apostrophe.
  run("INSERT INTO timers(id, timer) VALUES ('T1', '" + json::to_text(stored) + "')");
  ToolExport e;
  // No source is set, so the texts below name the one a ToolExport has by default.
  e.kinds = {ImportKind::Timers};
  // " hype " matches the stored "Hype" and is a conflict, "HYPE" repeats the first row, "Blank"
  // has a reply of spaces, "Bad" has a placeholder that isn't closed, and "Fresh" is added. That
  // makes 1 conflict, 3 skipped and 1 added.
  e.timers = {timer(" hype ", "new {user}", {Platform::Twitch}), timer("HYPE", "again"), timer("Blank", "  "),
              timer("Bad", "{unclosed"), timer("Fresh", "hello")};
  const auto kept = apply(e, false);
  EXPECT_EQ(kept[0].added, 1u);
  EXPECT_EQ(labels(kept[0].report.conflicts), (std::vector<std::string>{" hype : You already have a timer called Hype."}));
  ASSERT_EQ(kept[0].report.skipped.size(), 3u);
  EXPECT_EQ(kept[0].report.skipped[0].detail, "StreamElements has a timer called HYPE twice; the first one was used.");
  EXPECT_EQ(kept[0].report.skipped[1].detail, "Corvalith can't use it: the reply can't be empty.");
  // The rest of this text comes from the reply's own check, so only the start is compared.
  EXPECT_TRUE(kept[0].report.skipped[2].detail.starts_with("Corvalith can't use it: reply: ")) << kept[0].report.skipped[2].detail;
  EXPECT_EQ(parse_saved_timer(rows("SELECT timer FROM timers WHERE id = 'T1'"))->message, "old");

  apply(e, true);
  // Replacing writes into the same row, T1. The reply, interval, enabled flag and name come from
  // the export, and the name keeps its spaces because trimming serves the matching alone.
  auto replaced = parse_saved_timer(rows("SELECT timer FROM timers WHERE id = 'T1'")).value();
  EXPECT_EQ(replaced.message, "new {user}");
  EXPECT_EQ(replaced.every_min, 10u);
  EXPECT_TRUE(replaced.enabled);
  EXPECT_EQ(replaced.platforms, (std::vector<Platform>{Platform::Kick}));  // kept from the stored timer
  EXPECT_EQ(replaced.name, " hype ");
  const std::string fresh_id = rows("SELECT id FROM timers WHERE id != 'T1' LIMIT 1");
  EXPECT_EQ(fresh_id.size(), 27u);  // a new ULID and the line break
}

// As with timer(), the empty id is filled in by the import, and the empty platform list leaves the
// command without a choice of platforms.
core::Command command(std::string name, std::vector<std::string> aliases, std::string response = "hi") {
  return core::Command{"", std::move(name), std::move(aliases), std::move(response), core::RoleLevel::Everyone,
                       5, 0, {}, true};
}

TEST_F(ToolImport, CommandsMatchNamesAndAliasesAndDropTakenAliases) {
  // "!discord" is just an alias of this command, so an imported "!discord" has to be found through
  // the alias list.
  const core::Command discord{"C1", "!chat", {"!discord"}, "join us", core::RoleLevel::Mods, 0, 0, {Platform::Twitch},
                              true};
  const core::Command shout{"C2", "!shoutout", {}, "go see {target}", core::RoleLevel::Everyone, 0, 0, {}, true};
  run("INSERT INTO commands(id, command) VALUES ('C1', '" + json::to_text(discord) + "'), ('C2', '" +
      json::to_text(shout) + "')");
  ToolExport e;
  e.kinds = {ImportKind::Commands};
  e.source = ImportSource::StreamElements;
  // Of the aliases of "!so", "!shoutout" is already the name of C2, "!SO" is the command's own
  // name and "!Promo" repeats "!promo", which leaves "!promo". "!Discord" meets the alias of
  // "!chat" and is a conflict, and "!discord" then repeats it. "so" lacks the "!" and "!empty" has
  // a blank reply.
  e.commands = {command("!so", {"!shoutout", "!SO", "!promo", "!Promo"}), command("!Discord", {}, "new text"),
                command("!discord", {}), command("so", {}), command("!empty", {}, " ")};
  const auto kept = apply(e, false);
  EXPECT_EQ(kept[0].added, 1u);
  EXPECT_EQ(kept[0].notes, (std::vector<std::string>{"!so: aliases another command already uses were left off."}));
  EXPECT_EQ(labels(kept[0].report.conflicts), (std::vector<std::string>{"!Discord: You already have !chat in Corvalith."}));
  EXPECT_EQ(labels(kept[0].report.skipped),
            (std::vector<std::string>{
                "!discord: StreamElements has !discord twice; the first one was used.",
                "so: Corvalith can't use it: command names start with ! and have no spaces, like !discord.",
                "!empty: Corvalith can't use it: the reply can't be empty.",
            }));
  // One command was added, so leaving out the two seeded ids finds exactly that one.
  auto so = parse_saved_command(rows("SELECT command FROM commands WHERE id NOT IN ('C1', 'C2')")).value();
  EXPECT_EQ(so.aliases, (std::vector<std::string>{"!promo"}));
  EXPECT_EQ(parse_saved_command(rows("SELECT command FROM commands WHERE id = 'C1'"))->response, "join us");

  e.commands = {command("!Discord", {}, "new text")};
  // With replace, the command matched through its alias takes the imported name and reply: "!chat"
  // becomes "!Discord" under the same id, C1, and its platforms are kept.
  apply(e, true);
  auto c1 = parse_saved_command(rows("SELECT command FROM commands WHERE id = 'C1'")).value();
  EXPECT_EQ(c1.name, "!Discord");
  EXPECT_EQ(c1.response, "new text");
  EXPECT_EQ(c1.platforms, (std::vector<Platform>{Platform::Twitch}));
}

TEST_F(ToolImport, DamagedStoredRowsEndTheImport) {
  // The saved timer is valid JSON with no name. The text is 10 characters long, so the error is
  // placed at its closing brace, column 10.
  run("INSERT INTO timers(id, timer) VALUES ('T', '{\"id\":\"T\"}')");
  ToolExport e;
  e.kinds = {ImportKind::Timers};
  // The export has no timers and nothing is to be written, but the stored ones are still read, so
  // one damaged row stops even a preview.
  auto r = db().with_reader_connection([&](Connection& c) { return run_tool_import(c, e, false, false); });
  ASSERT_FALSE(r);
  EXPECT_EQ(to_text(r.error()), "stored data is damaged (a saved timer): missing field `name` at line 1 column 10");
}

// The settings text must be valid JSON, since value() is called without a check. Whether the
// fields fit is left for the import to judge.
ToolExport loyalty_export(std::string settings) {
  ToolExport e;
  e.kinds = {ImportKind::LoyaltySettings};
  e.loyalty_settings = json::parse_value(settings).value();
  return e;
}

TEST_F(ToolImport, PointsSettings) {
  // The export gives just a name. The stored row has every field, with defaults for those not
  // given, and the field "unknown" is dropped.
  const auto fresh = apply(loyalty_export(R"({"name":"points","unknown":1})"), false);
  EXPECT_EQ(fresh[0].added, 1u);
  EXPECT_EQ(rows("SELECT value FROM settings WHERE key = 'loyalty'"),
            R"({"enabled":true,"name":"points","per_interval":10,"interval_min":5,"follow_bonus":50,"sub_bonus":250,"tip_bonus":100,"raid_bonus":100})"
            "\n");
  struct Case {
    std::string settings, reason;
    bool conflict;
  };
  // Each case is compared with the row stored above, 10 points every 5 minutes, which stays
  // unchanged because replace is false throughout. Fields a case leaves out take their defaults,
  // so {"per_interval":10} is the same as what is stored. 0 and 121 lie just outside the range of
  // 1 to 120. A tip bonus of 7 is a conflict although the summary reads the same on both sides,
  // because the summary doesn't mention bonuses.
  const Case cases[] = {
      {R"({"per_interval":10})", "Corvalith's points settings are already the same.", false},
      {R"({"per_interval":"10"})", "The settings didn't fit Corvalith's points settings.", false},
      {R"({"interval_min":0})", "Corvalith can't use them: interval_min: must be between 1 and 120 minutes.", false},
      {R"({"interval_min":121})", "Corvalith can't use them: interval_min: must be between 1 and 120 minutes.", false},
      {R"({"tip_bonus":7})",
       "You've already set up points in Corvalith (\"points\", 10 every 5 minutes); Streamlabs uses \"points\", 10 "
       "every 5 minutes.",
       true},
      {R"({"name":"gems","per_interval":3,"interval_min":1})",
       "You've already set up points in Corvalith (\"points\", 10 every 5 minutes); Streamlabs uses \"gems\", 3 "
       "every 1 minute.",
       true},
  };
  for (const auto& c : cases) {
    auto e = loyalty_export(c.settings);
    e.source = ImportSource::Streamlabs;
    const auto s = apply(e, false);
    // A conflict and a skip land in different lists, so the case says which one must hold the
    // single entry.
    const auto& list = c.conflict ? s[0].report.conflicts : s[0].report.skipped;
    ASSERT_EQ(list.size(), 1u) << c.settings;
    EXPECT_EQ(list[0].label, "Points settings");
    EXPECT_EQ(list[0].detail, c.reason);
    if (c.conflict) {
      EXPECT_EQ(s[0].report.kept_count, 1u);
    }
  }
  apply(loyalty_export(R"({"name":"gems"})"), true);
  EXPECT_NE(rows("SELECT value FROM settings WHERE key = 'loyalty'").find("\"name\":\"gems\""), std::string::npos);

  // A lone brace isn't valid JSON. The stored settings are read before any comparison, so the
  // preview fails instead of treating them as not set.
  run("UPDATE settings SET value = '{' WHERE key = 'loyalty'");
  auto broken = db().with_reader_connection(
      [&](Connection& c) { return run_tool_import(c, loyalty_export("{}"), false, false); });
  ASSERT_FALSE(broken);
  EXPECT_TRUE(to_text(broken.error()).starts_with("stored data is damaged (the points settings): "));
}

TEST_F(ToolImport, SectionsCollectRejectedRowsAndNotesWithinTheirLimits) {
  ToolExport e;
  e.kinds = {ImportKind::Commands, ImportKind::Tips};
  for (int i = 0; i < 150; ++i) e.rejected_rows.push_back({ImportKind::Tips, "row " + std::to_string(i), "unreadable"});
  // The remainder by 22 gives 22 different notes, 0 to 21, and then repeats 0 to 2. The list holds
  // 20, so it ends at "note 19".
  for (int i = 0; i < 25; ++i) e.notes.push_back({ImportKind::Commands, "note " + std::to_string(i % 22)});
  e.notes.push_back({ImportKind::Commands, "note 0"});
  const auto s = preview(e);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].found, 0u);
  EXPECT_EQ(s[0].notes.size(), 20u);
  EXPECT_EQ(s[0].notes.front(), "note 0");
  EXPECT_EQ(s[0].notes.back(), "note 19");
  // Rejected rows count as found and as skipped. The count stays exact at 150, while the list of
  // entries stops at 100.
  EXPECT_EQ(s[1].found, 150u);
  EXPECT_EQ(s[1].report.skipped_count, 150u);
  EXPECT_EQ(s[1].report.skipped.size(), 100u);
}

TEST_F(ToolImport, ApplyBacksUpThenWritesAllOrNothing) {
  viewer(1, "twitch", "1", "known");
  // The tips and points in this export are fine; this one damaged timer has to undo them too.
  run("INSERT INTO timers(id, timer) VALUES ('T', 'not json')");
  ToolExport e;
  e.source = ImportSource::Streamlabs;
  e.kinds = {ImportKind::Tips, ImportKind::Points, ImportKind::Timers};
  e.tips = {{"t1", "Eve", "USD", "paypal", std::nullopt, 10, 100}};
  e.points_platform = Platform::Twitch;
  e.points = {{"known", std::nullopt, 50}};
  auto failed = import_apply(db(), e, false);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(to_text(failed.error()).starts_with("stored data is damaged (a saved timer): "));
  // Zero rows in both tables show that the sections share one transaction.
  EXPECT_EQ(rows("SELECT count(*) FROM imported_tips"), "0\n");
  EXPECT_EQ(rows("SELECT count(*) FROM loyalty_balances"), "0\n");

  run("DELETE FROM timers");
  e.source = ImportSource::StreamElements;  // another label: the two backups never share a name
  auto done = import_apply(db(), e, false);
  ASSERT_TRUE(done) << to_text(done.error());
  EXPECT_EQ(done->sections.size(), 3u);
  EXPECT_EQ(rows("SELECT count(*) FROM imported_tips"), "1\n");
  auto list = list_backups(db().data_folder()).value();
  // There are two backups because the failed import had already made its own before it wrote
  // anything. The newest comes first in the list.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, done->backup);
  EXPECT_TRUE(done->backup.ends_with("-before-streamelements-import"));
  EXPECT_EQ(list[0].reason, "import");

  // The answer forms: a preview section has no replaced or kept, an applied one no conflicts.
  const std::string applied = json::to_text(done->sections[1]);
  EXPECT_EQ(applied,
            R"({"kind":"points","found":1,"added":1,"replaced":0,"kept":0,"waiting":0,"needs_match":0,"skipped":0,"skipped_items":[],"needs_match_items":[],"notes":[]})");
  // The same export is now previewed after it was applied, so the 50 points of "known" match the
  // balance and the row counts as skipped, not new.
  auto p = import_preview(db(), e).value();
  EXPECT_EQ(p.source, ImportSource::StreamElements);
  EXPECT_EQ(json::to_text(p.sections[1]),
            R"({"kind":"points","found":1,"new":0,"conflicts":0,"waiting":0,"needs_match":0,"skipped":1,"conflict_items":[],"needs_match_items":[],"skipped_items":[{"name":"known","reason":"Corvalith already has the same balance."}],"notes":[]})");

  ToolExport nothing;
  nothing.source = ImportSource::Streamlabs;
  // An export without kinds gives no sections but still makes a backup. That is the third one, so
  // the preview above made none.
  auto empty = import_apply(db(), nothing, true);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->sections.empty());
  EXPECT_EQ(list_backups(db().data_folder())->size(), 3u);
}

}  // namespace
}  // namespace corvalith::store
