// The keys of the settings table. Each key holds one document of one type, read
// and written by its one feature.
#pragma once

#include <string_view>

namespace corvalith::engine::settings_key {

// These strings are the keys of rows already stored. Changing one makes the old row unreachable,
// and its feature then reads as if nothing had been saved.
inline constexpr std::string_view kSchedule = "schedule";
inline constexpr std::string_view kPanic = "panic";
inline constexpr std::string_view kStreamInfo = "stream_info";
inline constexpr std::string_view kTts = "tts";
inline constexpr std::string_view kCreatorLinks = "creator_links";
// Read by load_engine_settings, as are "tts", "panic", "loyalty", "welcome" and "engine".
inline constexpr std::string_view kFilter = "filter";
inline constexpr std::string_view kDiscord = "discord";
inline constexpr std::string_view kLoyalty = "loyalty";
inline constexpr std::string_view kWelcome = "welcome";
// Easily confused with the next key: this row is an ObsSettings, the next an ObswsSettings.
inline constexpr std::string_view kObs = "obs";
inline constexpr std::string_view kObsws = "obsws";
// Holds the EngineSettings document, not the whole state that load_engine_settings builds.
inline constexpr std::string_view kEngine = "engine";
inline constexpr std::string_view kRemoteTunnel = "remote_tunnel";
inline constexpr std::string_view kCorvalithAccount = "corvalith_account";
inline constexpr std::string_view kCloudSync = "cloud_sync";
// Holds a CatalogFloor, whose JSON form requires both times, so a row with only one of them
// doesn't parse.
inline constexpr std::string_view kStoreCatalogFloor = "store_catalog_floor";
inline constexpr std::string_view kObsTheme = "obs_theme";
inline constexpr std::string_view kTtsCloud = "tts_cloud";
inline constexpr std::string_view kSetupDone = "setup_done";
inline constexpr std::string_view kSmartRecap = "smart_recap";
inline constexpr std::string_view kTips = "tips";
inline constexpr std::string_view kStudioCounters = "studio_counters";
inline constexpr std::string_view kStudioShow = "studio_show";
inline constexpr std::string_view kStudioScenes = "studio_scenes";
inline constexpr std::string_view kStudioModules = "studio_modules";
inline constexpr std::string_view kStudioMoments = "studio_moments";
inline constexpr std::string_view kStudioBench = "studio_bench";
inline constexpr std::string_view kMusic = "music";
inline constexpr std::string_view kSmart = "smart";
inline constexpr std::string_view kGolive = "golive";
inline constexpr std::string_view kHistoryUpload = "history_upload";
inline constexpr std::string_view kCloudBot = "cloud_bot";
inline constexpr std::string_view kDiscordPro = "discord_pro";
inline constexpr std::string_view kStreamHealthHistory = "stream_health_history";
inline constexpr std::string_view kAlertDesign = "alert_design";
// The settings load uses this key only to name a damaged ban list in its note; the list itself is
// read through store::load_ban_list.
inline constexpr std::string_view kBanList = "ban_list";
inline constexpr std::string_view kAlertRulesSeeded = "alert_rules_seeded";

}  // namespace corvalith::engine::settings_key
