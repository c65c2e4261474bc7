#include "store/pack/settings_import.hpp"

#include <algorithm>
#include <array>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {

namespace {

// Looks and features only. Held back, among others: "obsws" and
// "remote_tunnel" (open the program to the network), "golive" (stream keys),
// "discord" and "discord_pro" (webhooks), "cloud_sync", "cloud_bot",
// "corvalith_account" and "tips" (accounts and the tip page),
// "history_upload", "store_catalog_floor" (the catalogue's anti-rollback
// mark), and this computer's own state: "studio_bench", "obs_theme",
// "setup_done", "smart_recap", "stream_health_history", "alert_rules_seeded".
// A key this list does not name, one added later included, stays out.
constexpr std::array<std::string_view, 20> kImportable = {
    "alert_design", "ban_list",        "creator_links",  "engine",         "filter",
    "loyalty",      "music",           "obs",            "panic",          "schedule",
    "smart",        "stream_info",     "studio_counters", "studio_modules", "studio_moments",
    "studio_scenes", "studio_show",    "tts",            "tts_cloud",      "welcome",
};

constexpr std::array<std::string_view, 5> kMachineLocal = {"lan_access", "api_keys_over_lan", "launch_at_login",
                                                          "close_to_tray", "crash_reports"};

std::optional<json::Value> document_of(const json::Value& row) {
  const auto value = row.find("value");
  if (value == row.end() || !value->is_string()) return std::nullopt;
  auto doc = json::parse_value(value->get<std::string>());
  if (!doc || !doc->is_object()) return std::nullopt;
  return std::move(*doc);
}

}  // namespace

std::span<const std::string_view> importable_settings_keys() noexcept { return kImportable; }

bool settings_key_importable(std::string_view key) {
  return std::find(kImportable.begin(), kImportable.end(), key) != kImportable.end();
}

bool is_loopback_host(std::string_view host) { return host == "::1" || host == "127.0.0.1" || host == "localhost"; }

std::span<const std::string_view> machine_local_engine_members() noexcept { return kMachineLocal; }

bool settings_row_importable(const std::optional<json::Value>& local_engine, json::Value& row) {
  if (!row.is_object()) return false;
  const auto key_member = row.find("key");
  // A row without a key could not be stored anyway.
  if (key_member == row.end() || !key_member->is_string()) return false;
  const std::string key = key_member->get<std::string>();
  if (!settings_key_importable(key)) return false;

  if (key == "obs") {
    const auto doc = document_of(row);
    if (!doc) return false;
    const auto host = doc->find("host");
    return host != doc->end() && host->is_string() && is_loopback_host(host->get<std::string>());
  }
  if (key == "engine") {
    auto doc = document_of(row);
    if (!doc) return false;
    for (std::string_view member : kMachineLocal) {
      const std::string name(member);
      if (local_engine && local_engine->is_object() && local_engine->contains(name)) {
        (*doc)[name] = (*local_engine)[name];
      } else {
        doc->erase(name);
      }
    }
    row["value"] = json::value_to_text(*doc);
  }
  return true;
}

}  // namespace corvalith::store
