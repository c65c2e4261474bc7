/*
 * Pins down which settings rows a pack may bring in and how they are changed on the way. The tests
 * build rows with row(), pass them to settings_row_importable and compare the verdict, and for
 * "engine" also the rewritten document.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "store/pack/settings_import.hpp"

namespace corvalith::store {
namespace {

json::Value row(std::string_view key, std::string_view value) {
  json::Value r = json::Value::object();
  r["key"] = std::string(key);
  r["value"] = std::string(value);
  r["updated_at"] = 1;
  return r;
}

// value() throws on text that can't be parsed, so a mistyped literal fails the test instead of
// comparing as something else.
json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(SettingsImport, HeldBackKeys) {
  // The last three are an unlisted key, an empty one and "Filter", which shows that keys are
  // matched with their case.
  for (std::string_view key : {"obsws", "remote_tunnel", "golive", "discord", "discord_pro", "cloud_sync", "cloud_bot",
                               "corvalith_account", "tips", "history_upload", "store_catalog_floor", "studio_bench",
                               "obs_theme", "setup_done", "smart_recap", "stream_health_history", "alert_rules_seeded",
                               "some_future_key", "", "Filter"}) {
    json::Value r = row(key, "{}");
    EXPECT_FALSE(settings_row_importable(std::nullopt, r)) << key;
  }
  for (std::string_view key : importable_settings_keys()) {
    // These two depend on their document, so "{}" isn't a fair sample: "obs" would be refused for
    // lack of a host. They have their own tests below.
    if (key == "obs" || key == "engine") continue;
    json::Value r = row(key, "{}");
    EXPECT_TRUE(settings_row_importable(std::nullopt, r)) << key;
    EXPECT_EQ(r, row(key, "{}")) << key;  // other rows pass unchanged
  }
  json::Value no_key = json::Value::object();
  no_key["value"] = "{}";
  EXPECT_FALSE(settings_row_importable(std::nullopt, no_key));
  json::Value number_key = row("filter", "{}");
  number_key["key"] = 5;
  EXPECT_FALSE(settings_row_importable(std::nullopt, number_key));
}

TEST(SettingsImport, ObsLinkOnlyToThisComputer) {
  struct Case { std::string_view value; bool kept; };
  const Case kCases[] = {
      {R"({"host":"localhost","port":4455})", true},
      {R"({"host":"127.0.0.1","port":4455})", true},
      {R"({"host":"::1"})", true},
      {R"({"host":"192.168.1.20","port":4455})", false},
      {R"({"host":"LOCALHOST"})", false},
      {R"({"port":4455})", false},
      {R"({"host":5})", false},
      {R"(not json)", false},
      {R"(["localhost"])", false},
  };
  for (const auto& c : kCases) {
    json::Value r = row("obs", c.value);
    EXPECT_EQ(settings_row_importable(std::nullopt, r), c.kept) << c.value;
  }
  // The host would be accepted, but the value is an object and not JSON text, so the row is
  // refused.
  json::Value not_text = row("obs", "");
  not_text["value"] = parse(R"({"host":"localhost"})");
  EXPECT_FALSE(settings_row_importable(std::nullopt, not_text));
}

TEST(SettingsImport, EngineKeepsThisComputersOwnMembers) {
  const std::string imported =
      R"({"theme":"dark","lan_access":true,"api_keys_over_lan":true,"launch_at_login":true,"crash_reports":true,"currency":"EUR"})";
  json::Value r = row("engine", imported);
  // The local lan_access (false) replaces the pack's, and close_to_tray is added though the pack
  // lacks it. The pack's other three machine-local members have no local counterpart and are
  // dropped. The theme isn't machine-local, so the pack's "dark" wins over "light".
  const json::Value local = parse(R"({"lan_access":false,"close_to_tray":true,"theme":"light"})");
  ASSERT_TRUE(settings_row_importable(local, r));
  // Both sides are parsed so that spacing and member order in the rewritten text don't matter.
  EXPECT_EQ(parse(r["value"].get<std::string>()),
            parse(R"({"theme":"dark","lan_access":false,"close_to_tray":true,"currency":"EUR"})"));

  json::Value no_local = row("engine", imported);
  // With no local document, the pack's machine-local members are removed, not taken over.
  ASSERT_TRUE(settings_row_importable(std::nullopt, no_local));
  EXPECT_EQ(parse(no_local["value"].get<std::string>()), parse(R"({"theme":"dark","currency":"EUR"})"));

  json::Value not_text = row("engine", "");
  not_text["value"] = 3;
  EXPECT_FALSE(settings_row_importable(local, not_text));
  json::Value not_object = row("engine", "[1]");
  EXPECT_FALSE(settings_row_importable(local, not_object));
}

}  // namespace
}  // namespace corvalith::store
