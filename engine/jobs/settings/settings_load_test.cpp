/*
 * Loads settings from a test database through load_engine_settings and checks both what comes back
 * and what the tables hold afterwards. Each test first puts documents or rows in place through the
 * fixture's helpers or plain SQL, then loads, since a load reads the store as it stands at that
 * moment. The cases run from an empty database, through removed rules and partial documents, to
 * damaged values and a missing table. A first load can also write, because it stores the built-in
 * alert rules, so the number of loads in a test matters.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "core/settings/feature_defaults.hpp"
#include "engine/jobs/settings/settings_load.hpp"
#include "store/settings_by_key.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::engine {
namespace {

class SettingsLoad : public store::testing::StoreTest {
 protected:
  // A failed load is recorded with its error text and answered with an empty LoadedSettings, so
  // the test goes on to its own checks. A test that expects the failure calls load_engine_settings
  // itself.
  LoadedSettings load() {
    auto r = load_engine_settings(db());
    EXPECT_TRUE(r) << (r ? "" : store::to_text(r.error()));
    return r ? std::move(*r) : LoadedSettings{};
  }
  void put(std::string_view key, std::string_view value) { ASSERT_TRUE(store::upsert_setting(db(), key, value)); }
  // The record goes in as JSON between single quotes with no escaping, so neither the id nor any
  // text in the record may hold a single quote.
  template <class T>
  void row(std::string_view table, std::string_view column, std::string_view id, const T& record) {
    run(fmt::format("INSERT INTO {}(id, {}) VALUES ('{}', '{}')", table, column, id, json::to_text(record)));
  }
  // Keeps the order in which the load listed the damage, so a comparison also checks that order.
  std::vector<std::string> damaged_keys(const LoadedSettings& l) {
    std::vector<std::string> keys;
    for (const auto& d : l.damaged) keys.push_back(d.key);
    return keys;
  }
};

TEST_F(SettingsLoad, AFreshDatabaseGivesEveryDefault) {
  const auto loaded = load();
  const SettingsState& s = loaded.state;
  EXPECT_TRUE(loaded.damaged.empty());
  ASSERT_EQ(s.alert_rules.size(), 8u);  // the built-in rules, stored once
  EXPECT_EQ(s.alert_rules.front().id, "follow");
  EXPECT_EQ(s.alert_rules.back().id, "redeem");
  // Counted in the table as well, because the load must store the rules it fills in, not just hand
  // them back.
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_rules"), 8);
  EXPECT_TRUE(s.commands.empty() && s.timers.empty() && s.goals.empty());
  EXPECT_EQ(s.tts, core::default_tts_policy());
  ASSERT_EQ(s.tts.min_amounts.size(), 3u);
  EXPECT_EQ(s.tts.min_amounts[0].currency, "INR");
  // Amounts are in minor units: 10'000 paise are 100 rupees.
  EXPECT_EQ(s.tts.min_amounts[0].minor, 10'000);
  EXPECT_EQ(s.tts.chat.command, "!tts");
  EXPECT_EQ(s.panic.hotkey, "Ctrl+Alt+Shift+P");
  EXPECT_TRUE(s.panic.followers_only && s.panic.pause_alerts && !s.panic.emote_only);
  EXPECT_EQ(s.loyalty.name, "points");
  EXPECT_EQ(s.loyalty.sub_bonus, 250u);
  EXPECT_FALSE(s.welcome.enabled);
  EXPECT_EQ(s.welcome.returning_days, 30u);
  EXPECT_EQ(s.filter, core::default_filter_config());
  EXPECT_TRUE(s.filter.links.enabled);
  EXPECT_EQ(s.platform_states.size(), 6u);
  const core::AlertQueue& q = loaded.alert_queue;
  EXPECT_TRUE(q.waiting.empty());
  EXPECT_FALSE(q.playing || q.paused || q.muted);
  // The extra parentheses keep the commas inside the braces from being taken as macro arguments.
  EXPECT_EQ(q.tuning, (core::QueueTuning{5000, 600, 180'000, 200}));
}

TEST_F(SettingsLoad, RulesTheStreamerRemovedStayRemoved) {
  // This load has to come before the delete: it stores the eight rules once. Without it, the load
  // after the delete would be the first and would fill the table.
  ASSERT_EQ(load().state.alert_rules.size(), 8u);
  run("DELETE FROM alert_rules");
  // The table is empty again, as in a fresh database, yet nothing is filled in. Having no rows is
  // therefore not enough to bring the built-in rules back.
  EXPECT_TRUE(load().state.alert_rules.empty());
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_rules"), 0);
}

TEST_F(SettingsLoad, StoredDocumentsAndRowsAreTakenInTheirOrder) {
  // These documents name just some of their members; the checks below expect the members left out
  // to take their defaults.
  put("panic", R"({"hotkey":"F8","slow_mode_seconds":0})");
  put("loyalty", R"({"name":"beans"})");
  put("welcome", R"({"enabled":true})");
  put("tts", R"({"enabled":true,"voice":null,"max_chars":120})");
  core::AlertRule b;
  b.id = "b";
  b.kinds = {"follow"};
  // Copied from b, so the two rules differ by id alone and the order check can't pass on another
  // difference.
  core::AlertRule a = b;
  a.id = "a";
  // Rule b gets position 1 and a gets position 2, so sorting by id would give a first and fail the
  // check below.
  run("INSERT INTO alert_rules(id, position, rule, updated_at) VALUES ('b', 1, '" + json::to_text(b) + "', 0)");
  run("INSERT INTO alert_rules(id, position, rule, updated_at) VALUES ('a', 2, '" + json::to_text(a) + "', 0)");
  core::Command command;
  command.id = "c1";
  command.name = "!discord";
  row("commands", "command", "c1", command);
  core::Timer timer;
  timer.id = "t1";
  row("timers", "timer", "t1", timer);
  core::Goal goal;
  goal.id = "g1";
  goal.title = "Subs";
  row("goals", "goal", "g1", goal);
  core::AlertQueue saved;
  saved.paused = true;
  run("INSERT INTO alert_queue(id, state) VALUES (1, '" + json::to_text(saved) + "')");

  const auto loaded = load();
  const SettingsState& s = loaded.state;
  EXPECT_EQ(s.panic.hotkey, "F8");
  EXPECT_EQ(s.panic.slow_mode_seconds, 0u);
  EXPECT_TRUE(s.panic.followers_only);
  EXPECT_EQ(s.loyalty.name, "beans");
  // The stored document has just a name, so the interval's 10 comes from the defaults and not from
  // the store.
  EXPECT_EQ(s.loyalty.per_interval, 10u);
  EXPECT_TRUE(s.welcome.enabled);
  EXPECT_TRUE(s.tts.enabled);
  EXPECT_EQ(s.tts.max_chars, 120u);
  EXPECT_EQ(s.tts.chat, core::default_chat_tts_config());  // a document without chat
  // Two and not ten: rows were there before the first load, so the eight built-in rules are not
  // added to them.
  ASSERT_EQ(s.alert_rules.size(), 2u);
  EXPECT_EQ(s.alert_rules[0].id, "b");  // by position
  EXPECT_EQ(s.commands, std::vector<core::Command>{command});
  EXPECT_EQ(s.timers, std::vector<core::Timer>{timer});
  EXPECT_EQ(s.goals, std::vector<core::Goal>{goal});
  EXPECT_TRUE(loaded.alert_queue.paused);
}

TEST_F(SettingsLoad, DamagedDocumentsAndQueueStartFromTheirDefaults) {
  // Each value is damaged in its own way: a number where text belongs, valid JSON with more text
  // after it, a negative number for an unsigned member, and text where true or false belongs.
  put("panic", R"({"hotkey":5})");
  put("welcome", "[true] x");
  put("tts", R"({"max_chars":-1})");
  run("INSERT INTO alert_queue(id, state) VALUES (1, '{\"paused\":\"yes\"}')");
  const auto loaded = load();
  // The list follows the order of the load, not of the writes above: tts was written third but is
  // reported first, and the queue comes last.
  EXPECT_EQ(damaged_keys(loaded), (std::vector<std::string>{"tts", "panic", "welcome", "alert_queue"}));
  EXPECT_EQ(loaded.state.panic, core::PanicConfig{});
  EXPECT_EQ(loaded.state.welcome, core::WelcomeConfig{});
  // One bad member costs the whole document: the policy equals the full default, with nothing kept
  // from what was stored.
  EXPECT_EQ(loaded.state.tts, core::default_tts_policy());
  EXPECT_FALSE(loaded.alert_queue.paused);
}

// One row that doesn't read (a document that isn't JSON of its record, a
// value stored as a blob) is left out of the run and listed; the row stays
// as it is, and every other row loads. A database fault still stops the load.
TEST_F(SettingsLoad, ADamagedRowIsLeftOutAndAMissingTableStopsTheLoad) {
  core::Command command;
  command.id = "c2";
  command.name = "!hi";
  command.response = "hello";
  // A good row beside the damaged c1, to show that the damage costs one row and not the table.
  row("commands", "command", "c2", command);
  // Refused for its column type, as the expected error shows, so the content of the blob plays no
  // part.
  run("INSERT INTO commands(id, command) VALUES ('c1', X'7B7D')");
  run("INSERT INTO alert_rules(id, position, rule, updated_at) VALUES ('broken', 0, '{1:2}', 1)");
  run("INSERT INTO timers(id, timer) VALUES ('t1', '{')");
  run("INSERT INTO goals(id, goal) VALUES ('g1', '[]')");
  run("INSERT INTO settings(key, value, updated_at) VALUES ('filter', X'7B7D', 1)");
  const auto loaded = load();
  struct Want { std::string_view table, id, error_start; };
  // In the order the tables are read, alert rules first, although the commands were inserted
  // before them. Just the start of each error is compared, which leaves the rest of the parser's
  // message free.
  const Want kWant[] = {
      {"alert_rules", "broken", "database error: Conversion error from type Text at index: 2, key must be a string"},
      {"commands", "c1", "database error: Invalid column type Blob at index: 2, name: command"},
      {"timers", "t1", "database error: Conversion error from type Text at index: 2, EOF while parsing an object"},
      {"goals", "g1", "database error: Conversion error from type Text at index: 2, invalid length 0, expected struct Goal"},
  };
  // Stops the test on a wrong count, since the loop below indexes damaged_rows by the length of
  // kWant.
  ASSERT_EQ(loaded.damaged_rows.size(), std::size(kWant));
  for (std::size_t i = 0; i < std::size(kWant); ++i) {
    EXPECT_EQ(loaded.damaged_rows[i].table, kWant[i].table);
    EXPECT_EQ(loaded.damaged_rows[i].id, kWant[i].id);
    EXPECT_TRUE(loaded.damaged_rows[i].error.starts_with(kWant[i].error_start)) << loaded.damaged_rows[i].error;
  }
  EXPECT_EQ(loaded.state.commands, std::vector<core::Command>{command});
  EXPECT_TRUE(loaded.state.alert_rules.empty());  // a table with a row is never seeded again
  // A damaged settings document is listed by key in damaged, apart from the table rows in
  // damaged_rows.
  ASSERT_EQ(loaded.damaged.size(), 1u);
  EXPECT_EQ(loaded.damaged[0].key, "filter");
  EXPECT_EQ(loaded.damaged[0].error, "database error: Invalid column type Blob at index: 0, name: value");
  EXPECT_EQ(loaded.state.filter, core::default_filter_config());
  EXPECT_EQ(number("SELECT COUNT(*) FROM commands WHERE typeof(command) = 'blob'"), 1);  // left as it was
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_rules WHERE rule = '{1:2}'"), 1);

  // With the table gone there is no row to leave out, so the load has to fail as a whole instead
  // of giving empty goals.
  run("DROP TABLE goals");
  auto failed = load_engine_settings(db());
  ASSERT_FALSE(failed);
  EXPECT_EQ(store::to_text(failed.error()), "database error: no such table: goals");
}

}  // namespace
}  // namespace corvalith::engine
