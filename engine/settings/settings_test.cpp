/*
 * Pins down how application settings are read from JSON, written to it and changed by a patch,
 * along with the currency chosen for a locale. The patch tests start from base() and compare exact
 * messages, so a change of wording in a value rule or a kind message fails here.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/locale_currency.hpp"
#include "engine/engine_settings.hpp"
#include "engine/settings/settings_patch.hpp"

namespace corvalith::engine {
namespace {

TEST(EngineSettingsDocument, ReadsByTheSettingsRules) {
  auto empty = json::from_text<EngineSettings>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, app_settings_default());
  // An array fills the members by position in their written order: 30 goes to keep_chat_days,
  // false to test_alerts and true to bot_enabled. Members past its end, such as theme, keep their
  // defaults.
  auto array = json::from_text<EngineSettings>("[30, false, true]");
  ASSERT_TRUE(array);
  EXPECT_FALSE(array->test_alerts);
  EXPECT_EQ(array->theme, "system");
  // The unknown member "other" and the trailing space are both accepted.
  auto one = json::from_text<EngineSettings>(R"({"keep_chat_days":7,"other":[1]} )");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->keep_chat_days, 7u);
  // The number cases are a negative, 2^32 (one more than 32 unsigned bits hold), a quoted number
  // and one with a fraction part, refused even when it is zero. The rest are null for text, a
  // repeated member and text after the closing brace.
  for (const char* bad : {R"({"keep_chat_days":-1})", R"({"keep_chat_days":4294967296})",
                          R"({"keep_chat_days":"30"})", R"({"keep_chat_days":30.0})", R"({"theme":null})",
                          R"({"theme":"dark","theme":"light"})", R"({} x)"}) {
    EXPECT_FALSE(json::from_text<EngineSettings>(bad)) << bad;
  }
}

// The comparison is on the whole text, so a renamed, reordered or added member, or a changed
// default, fails here.
TEST(EngineSettingsDocument, WritesAllSixteenMembersInOrder) {
  EngineSettings s;
  s.currency = "USD";
  EXPECT_EQ(json::to_text(s),
            R"({"keep_chat_days":30,"test_alerts":true,"bot_enabled":true,"auto_ban_on_sight":true,)"
            R"("theme":"system","reduced_motion":"system","low_motion_overlays":false,"lan_access":false,)"
            R"("api_keys_over_lan":false,"never_update_while_live":true,"launch_at_login":false,)"
            R"("close_to_tray":true,"language":"en","currency":"USD","youtube_privacy":"public","crash_reports":"ask"})");
}

TEST(CurrencyForLocale, RegionPicksTheCurrency) {
  struct Case {
    std::string_view tag, want;
  };
  // The tags cover a missing region, an underscore, an encoding suffix, a script before the
  // region, a numeric region, a lower-case region and a modifier. Where no region is found the
  // answer is USD.
  constexpr Case kCases[] = {{"de-DE", "EUR"}, {"en", "USD"},      {"", "USD"},         {"pt_BR.UTF-8", "BRL"},
                             {"zh-Hant-TW", "USD"}, {"es-419", "USD"}, {"en_in", "INR"}, {"sr@latin", "USD"},
                             {"hi-IN", "INR"}, {"en-GB", "GBP"},   {"sv_SE", "SEK"}};
  for (const auto& c : kCases) EXPECT_EQ(currency_for_locale(c.tag), c.want) << c.tag;
}

// The currency is fixed here so that the expected results don't depend on the one the defaults
// carry.
EngineSettings base() {
  EngineSettings s;
  s.currency = "USD";
  return s;
}

// Success becomes an empty string, so one comparison covers accepted and refused patches alike.
std::string patch_error(const SettingsPatch& patch) {
  auto r = patch_engine_settings(base(), patch);
  return r ? "" : to_text(r.error());
}

TEST(SettingsPatch, RefusesWrongKindsAndBrokenRules) {
  struct Case {
    const char* member;
    const char* value;  // JSON
    const char* want;   // "" when accepted
  };
  // Values such as -1 and 1.5 fail the trial read and get the kind message, while 0 and 3651 read
  // well and are stopped by the range rule. "Dark" is text, so it passes the kind check and fails
  // on the list of names, where case counts. Of the two long language tags, the shorter is
  // accepted and the longer refused.
  const Case kCases[] = {
      {"keep_chat_days", "-1", "keep_chat_days: must be a whole number."},
      {"keep_chat_days", "1.5", "keep_chat_days: must be a whole number."},
      {"keep_chat_days", "0", "keep_chat_days: keep chat for 1 to 3650 days."},
      {"keep_chat_days", "3651", "keep_chat_days: keep chat for 1 to 3650 days."},
      {"keep_chat_days", "1", ""},
      {"keep_chat_days", "3650", ""},
      {"theme", "5", "theme: must be text."},
      {"theme", "null", "theme: must be text."},
      {"theme", "\"Dark\"",
       "theme: use one of system, dark, light, graphite, slate, moonlight, forest, ember, obsidian, daylight, mist, "
       "linen, contrast."},
      {"bot_enabled", "\"yes\"", "bot_enabled: must be true or false."},
      {"currency", "\"usd\"", "currency: a three-letter code like INR or USD."},
      {"currency", "\"US\"", "currency: a three-letter code like INR or USD."},
      {"currency", "\"INR\"", ""},
      {"language", "\"e\"", "language: a language tag like en or hi-IN."},
      {"language", "\"en_US\"", "language: a language tag like en or hi-IN."},
      {"language", "\"hi-IN\"", ""},
      {"language", "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"", ""},
      {"language", "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"", "language: a language tag like en or hi-IN."},
      {"reduced_motion", "\"sometimes\"", "reduced_motion: use one of system, on, off."},
      {"no_such_member", "1", ""},
  };
  for (const auto& c : kCases) {
    auto value = json::parse_value(c.value);
    // A typing error in the table stops the test here, before the value is dereferenced.
    ASSERT_TRUE(value) << c.value;
    EXPECT_EQ(patch_error({{c.member, *value}}), c.want) << c.member << " " << c.value;
  }
}

TEST(SettingsPatch, CrashReportConsentChangesOnlyAlone) {
  auto alone = patch_engine_settings(base(), {{"crash_reports", "never"}});
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->crash_reports, "never");
  // The mixed patch still succeeds: the consent member is skipped without an error and the theme
  // is applied.
  auto mixed = patch_engine_settings(base(), {{"crash_reports", "never"}, {"theme", "dark"}});
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->crash_reports, "ask");
  EXPECT_EQ(mixed->theme, "dark");
}

// The patch lists theme first, but the map sorts its keys, so bot_enabled is tried first and its
// error is returned.
TEST(SettingsPatch, FirstFaultyMemberByNameIsReported) {
  EXPECT_EQ(patch_error({{"theme", 5}, {"bot_enabled", "yes"}}), "bot_enabled: must be true or false.");
}

// With no members the patch loop does nothing, yet the value rules still run, so a current value
// of 0 days is refused.
TEST(SettingsPatch, EmptyPatchStillChecksTheCurrentSettings) {
  EXPECT_EQ(patch_error({}), "");
  EngineSettings broken = base();
  broken.keep_chat_days = 0;
  auto r = patch_engine_settings(broken, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(to_text(r.error()), "keep_chat_days: keep chat for 1 to 3650 days.");
}

}  // namespace
}  // namespace corvalith::engine
