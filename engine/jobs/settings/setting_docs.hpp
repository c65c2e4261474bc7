// The settings documents the engine loads and saves by key: one entry per key,
// naming its record type and what a key without a row gives (the record's
// default, or nothing at all for the caller to decide). Every load and save
// job of a settings document goes through this table.
//
//   auto filter = co_await load_setting_job<FilterSetting>(*engine);   // "engine/jobs/settings/setting_jobs.hpp"
#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/bot/commands/bot_modules.hpp"
#include "core/chat/smart_settings.hpp"
#include "core/bot/discord/discord_config.hpp"
#include "core/bot/replies/welcome.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/chat/panic.hpp"
#include "core/design/obs/obs_theme.hpp"
#include "core/audience/loyalty.hpp"
#include "core/labels/counters.hpp"
#include "core/links/creator_links.hpp"
#include "core/moments/moments_config.hpp"
#include "core/moments/scenes_config.hpp"
#include "core/settings/feature_defaults.hpp"
#include "core/show/saved_stream_info.hpp"
#include "core/show/show_config.hpp"
#include "core/show/stream_schedule.hpp"
#include "core/speech/cloud_choice.hpp"
#include "core/speech/tts_settings.hpp"
#include "engine/cloud/cloud_bot_state.hpp"
#include "engine/cloud/sync_state.hpp"
#include "engine/discord/discord_pro_state.hpp"
#include "engine/history/history_state.hpp"
#include "engine/music/music_config.hpp"
#include "engine/settings/catalog_floor.hpp"
#include "engine/engine_settings.hpp"
#include "engine/settings/obs_settings.hpp"
#include "engine/settings/settings_keys.hpp"
#include "golive/golive_config.hpp"
#include "studio/settings/studio_bench.hpp"

namespace corvalith::engine {

enum class MissingSetting {
  fallback,  // the record's default, as if it had been read
  nothing,   // an explicit "no document"; the caller chooses what stands in
};

struct EngineSetting {
  using Doc = EngineSettings;
  static constexpr std::string_view key = settings_key::kEngine;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return app_settings_default(); }
};

struct FilterSetting {
  using Doc = core::FilterConfig;
  static constexpr std::string_view key = settings_key::kFilter;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return core::default_filter_config(); }
};

struct TtsSetting {
  using Doc = core::TtsPolicy;
  static constexpr std::string_view key = settings_key::kTts;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return core::default_tts_policy(); }
};

struct PanicSetting {
  using Doc = core::PanicConfig;
  static constexpr std::string_view key = settings_key::kPanic;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct LoyaltySetting {
  using Doc = core::LoyaltyConfig;
  static constexpr std::string_view key = settings_key::kLoyalty;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return core::default_loyalty_config(); }
};

struct WelcomeSetting {
  using Doc = core::WelcomeConfig;
  static constexpr std::string_view key = settings_key::kWelcome;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return core::default_welcome_config(); }
};

struct CreatorLinksSetting {
  using Doc = core::CreatorLinks;
  static constexpr std::string_view key = settings_key::kCreatorLinks;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct DiscordSetting {
  using Doc = core::DiscordConfig;
  static constexpr std::string_view key = settings_key::kDiscord;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return core::default_live_announcement(); }
};

struct GoLiveSetting {
  using Doc = golive::GoLiveConfig;
  static constexpr std::string_view key = settings_key::kGolive;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  // The four platform destinations a fresh program has: a first change keeps them.
  static Doc fallback() { return golive::go_live_config_default(); }
};

struct ObsSetting {
  using Doc = ObsSettings;
  static constexpr std::string_view key = settings_key::kObs;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct ObswsSetting {
  using Doc = ObswsSettings;
  static constexpr std::string_view key = settings_key::kObsws;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct CatalogFloorSetting {
  using Doc = CatalogFloor;
  static constexpr std::string_view key = settings_key::kStoreCatalogFloor;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct StudioCountersSetting {
  using Doc = std::vector<core::CounterDef>;
  static constexpr std::string_view key = settings_key::kStudioCounters;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct StudioModulesSetting {
  using Doc = core::ModulesConfig;
  static constexpr std::string_view key = settings_key::kStudioModules;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct StudioScenesSetting {
  using Doc = core::ScenesConfig;
  static constexpr std::string_view key = settings_key::kStudioScenes;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct StudioMomentsSetting {
  using Doc = core::MomentsConfig;
  static constexpr std::string_view key = settings_key::kStudioMoments;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct StudioShowSetting {
  using Doc = core::ShowConfig;
  static constexpr std::string_view key = settings_key::kStudioShow;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

// The last encoder benchmark: none until one has run.
struct StudioBenchSetting {
  using Doc = studio::PersistedStudioBench;
  static constexpr std::string_view key = settings_key::kStudioBench;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

// The planned streams in stored order; no row is an empty schedule.
struct ScheduleSetting {
  using Doc = std::vector<core::ScheduledStream>;
  static constexpr std::string_view key = settings_key::kSchedule;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct StreamInfoSetting {
  using Doc = core::stream_info::Saved;
  static constexpr std::string_view key = settings_key::kStreamInfo;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

struct MusicSetting {
  using Doc = MusicConfig;
  static constexpr std::string_view key = settings_key::kMusic;
  static constexpr MissingSetting missing = MissingSetting::fallback;
  static Doc fallback() { return {}; }
};

// The documents below give none without a row: their owners start from the
// record's default, each with its own rule for a failed load.
struct CloudSyncSetting {
  using Doc = SyncState;
  static constexpr std::string_view key = settings_key::kCloudSync;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

struct SmartSetting {
  using Doc = core::SmartSettings;
  static constexpr std::string_view key = settings_key::kSmart;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

struct DiscordProSetting {
  using Doc = discord::pro::Saved;
  static constexpr std::string_view key = settings_key::kDiscordPro;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

struct HistoryUploadSetting {
  using Doc = history::Saved;
  static constexpr std::string_view key = settings_key::kHistoryUpload;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

struct CloudBotSetting {
  using Doc = cloud_bot::Saved;
  static constexpr std::string_view key = settings_key::kCloudBot;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

struct TtsCloudSetting {
  using Doc = core::CloudChoice;
  static constexpr std::string_view key = settings_key::kTtsCloud;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

// What the last theme put into OBS changed there; none: no theme is in OBS.
struct ObsThemeSetting {
  using Doc = core::ObsTheme;
  static constexpr std::string_view key = settings_key::kObsTheme;
  static constexpr MissingSetting missing = MissingSetting::nothing;
};

using SettingDocs =
    std::tuple<EngineSetting, FilterSetting, TtsSetting, PanicSetting, LoyaltySetting, WelcomeSetting,
               CreatorLinksSetting, DiscordSetting, GoLiveSetting, ObsSetting, ObswsSetting, CatalogFloorSetting,
               StudioCountersSetting, StudioModulesSetting,
               StudioScenesSetting, StudioMomentsSetting, StudioShowSetting, StudioBenchSetting, ScheduleSetting,
               StreamInfoSetting, MusicSetting, CloudSyncSetting, SmartSetting, DiscordProSetting, HistoryUploadSetting,
               CloudBotSetting, TtsCloudSetting, ObsThemeSetting>;

// What a load hands back: the document, or for a key whose missing rule is
// `nothing`, the document or none.
template <class S>
using SettingValue = std::conditional_t<S::missing == MissingSetting::nothing, std::optional<typename S::Doc>,
                                        typename S::Doc>;

// Calls `f(S{})` for every entry of the table, in its order.
template <class F>
void for_each_setting_doc(F&& f) {
  std::apply([&](auto... entry) { (f(entry), ...); }, SettingDocs{});
}

}  // namespace corvalith::engine
