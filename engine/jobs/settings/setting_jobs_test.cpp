/*
 * Runs the load, save and update jobs against the test engine's store and compares their answers
 * with the raw rows. A filled document for each table entry drives one round trip over the whole
 * table, and the other tests take single keys through damaged rows, refused writes, concurrent
 * updates and fixed written forms. Rows are often planted directly with upsert_setting, because
 * the jobs can't write damaged text. The start report lives as long as the test's engine, so
 * damage noted by one load is still listed at the next until a save succeeds.
 */
#include "engine/jobs/settings/setting_jobs.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <string>

#include "base/async/runtime.hpp"
#include "base/json/value.hpp"
#include "engine/jobs/settings/apply_settings.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// One document per key that differs from the key's default.
template <class S>
typename S::Doc filled();
// The primary template is declared without a body, so a table entry that has no specialisation
// here breaks the build once the round trip asks for it. Each document must differ from the
// default, or a load that ignored the row would still pass.
template <> EngineSettings filled<EngineSetting>() { auto d = app_settings_default(); d.bot_enabled = false; return d; }
template <> core::FilterConfig filled<FilterSetting>() { auto d = core::default_filter_config(); d.links.enabled = false; return d; }
template <> core::TtsPolicy filled<TtsSetting>() { auto d = core::default_tts_policy(); d.voice = "nova"; return d; }
template <> core::PanicConfig filled<PanicSetting>() { core::PanicConfig d; d.emote_only = true; return d; }
template <> core::LoyaltyConfig filled<LoyaltySetting>() { auto d = core::default_loyalty_config(); d.name = "gems"; return d; }
template <> core::WelcomeConfig filled<WelcomeSetting>() { auto d = core::default_welcome_config(); d.enabled = true; return d; }
template <> core::CreatorLinks filled<CreatorLinksSetting>() { core::CreatorLinks d; d.twitch = "https://twitch.tv/ren"; return d; }
template <> core::DiscordConfig filled<DiscordSetting>() { auto d = core::default_live_announcement(); d.mention_everyone = true; return d; }
template <> golive::GoLiveConfig filled<GoLiveSetting>() { golive::GoLiveConfig d; d.protect = false; return d; }
// `manual` is left out of the text when the settings are at their defaults, as
// TheObsDocumentsKeepTheirWrittenForm shows, so setting it here is what tests that it is stored.
template <> ObsSettings filled<ObsSetting>() { return {.host = "10.0.0.5", .port = 4460, .manual = true}; }
template <> ObswsSettings filled<ObswsSetting>() { return {.enabled = true, .port = 4455, .lan = false}; }
template <> CatalogFloor filled<CatalogFloorSetting>() { return {.signed_at = 1'700'000'000, .generated_at = 1'699'999'000}; }
template <> std::vector<core::CounterDef> filled<StudioCountersSetting>() { return {core::CounterDef{.name = "deaths"}}; }
template <> core::ModulesConfig filled<StudioModulesSetting>() { core::ModulesConfig d; d.dice.enabled = false; return d; }
template <> core::ScenesConfig filled<StudioScenesSetting>() { core::ScenesConfig d; d.brb_scene = "BRB"; return d; }
template <> core::MomentsConfig filled<StudioMomentsSetting>() { core::MomentsConfig d; d.raid_viewers = 9; return d; }
template <> core::ShowConfig filled<StudioShowSetting>() { core::ShowConfig d; d.countdown_s = 300; return d; }
template <> studio::PersistedStudioBench filled<StudioBenchSetting>() { return {.encoder_id = "x264", .max_mpx_s = 120.5}; }
// Fills the nested info and a broadcast as well, this time with an id and no url, so the optional
// parts make the round trip too.
template <> std::vector<core::ScheduledStream> filled<ScheduleSetting>() {
  core::ScheduledStream s{.id = "s1", .platforms = {core::Platform::Kick}, .start_ms = 5, .remind_minutes = 15};
  s.info.title = "Launch";
  s.broadcasts.push_back({.platform = "youtube", .id = "b1"});
  return {s};
}
// emplace creates the pending entry and returns a reference to it, which lets the title be set in
// the same statement.
template <> core::stream_info::Saved filled<StreamInfoSetting>() { core::stream_info::Saved d; d.youtube_pending.emplace().title = "t"; return d; }
template <> MusicConfig filled<MusicSetting>() { return {.beat_input = "Mic", .song = SongSource::File, .file = "/tmp/song.txt"}; }
template <> SyncState filled<CloudSyncSetting>() { SyncState d; d.since = 42; d.docs["overlay:1"] = {.version = 3, .hash = "h"}; d.last_error = json::Value{{"code", 1}}; return d; }
template <> core::SmartSettings filled<SmartSetting>() { return {.moderation = core::ModerationMode::Act, .about_approved = "ok"}; }
template <> discord::pro::Saved filled<DiscordProSetting>() { discord::pro::Saved d; d.queue.push_back({.seq = 1, .event = json::Value("raid")}); d.live["twitch"] = {1, 2, 3}; d.next_seq = 2; return d; }
// Covers both kinds of queued upload and the ends of the number ranges: the sample pairs a
// negative first number with 18446744073709551615, the largest unsigned 64-bit value.
template <> history::Saved filled<HistoryUploadSetting>() {
  history::Saved d;
  auto& t = d.tracks["twitch"];
  t.key = "twitch:5";
  t.chatters.names = {"ann", "bo"};
  t.tips.push_back({.minor = 500, .currency = "EUR"});
  t.platform_value["bits"] = 100;
  d.queue.push_back(history::upload::Samples{.platform = "kick", .key = "kick:1", .samples = {{-1, 18446744073709551615u}}});
  d.queue.push_back(history::upload::Stream{.body = json::Value{{"peak", 3}}});
  return d;
}
// A negative synced_at must survive the round trip, so the field has to stay signed.
template <> cloud_bot::Saved filled<CloudBotSetting>() { return {.enabled = true, .version = 7, .synced_at = -1, .error = json::Value("late")}; }
template <> core::CloudChoice filled<TtsCloudSetting>() { return {.voice = "google:en-GB-Neural2-A"}; }
template <> core::ObsTheme filled<ObsThemeSetting>() {
  return {.design_id = "neon", .design_name = "Neon", .at = 5, .hidden = {{"Game", 3}}, .scene_before = "Game"};
}

class SettingJobs : public testing::EngineTest {
 protected:
  // Gives the raw text, or nothing when there is no row. A failed read also gives nothing, but it
  // is recorded as a test failure first, so the two are not confused.
  std::optional<std::string> stored(std::string_view key) {
    auto text = read_setting(engine_->store(), key);
    EXPECT_TRUE(text) << store::to_text(text.error());
    return text ? *text : std::nullopt;
  }
  // A failed query gives -1, which can't be taken for a count of no rows.
  std::int64_t rows(std::string_view key) {
    auto n = engine_->store().with_reader_connection([&](store::Connection& c) {
      return store::query_one(c, "SELECT COUNT(*) FROM settings WHERE key = ?1", {key}, store::col0_i64);
    });
    return n ? *n : -1;
  }
};

TEST_F(SettingJobs, EveryKeyLoadsItsDefaultThenRoundTripsAFilledDocument) {
  // The entry arrives as an empty tag whose type carries the key and the rules. A failed ASSERT
  // returns from this one call of the lambda, not from the test.
  for_each_setting_doc([&]<class S>(S) {
    SCOPED_TRACE(std::string(S::key));
    auto fresh = run(load_setting_job<S>(*engine_));
    ASSERT_TRUE(fresh) << to_text(fresh.error());
    if constexpr (S::missing == MissingSetting::nothing) {
      EXPECT_FALSE(fresh->has_value());
    } else {
      EXPECT_EQ(*fresh, S::fallback());
    }
    // The default handed out above must not have been stored; the key has to remain without a row.
    EXPECT_FALSE(stored(S::key)) << "a load never writes";

    const typename S::Doc doc = filled<S>();
    ASSERT_TRUE(run(save_setting_job<S>(*engine_, doc)));
    // The second save meets an existing row and must replace it, which the count of 1 below
    // confirms.
    ASSERT_TRUE(run(save_setting_job<S>(*engine_, doc)));
    EXPECT_EQ(rows(S::key), 1);
    EXPECT_EQ(stored(S::key), json::to_text(doc));
    auto back = run(load_setting_job<S>(*engine_));
    ASSERT_TRUE(back) << to_text(back.error());
    if constexpr (S::missing == MissingSetting::nothing) {
      EXPECT_EQ(*back, std::optional<typename S::Doc>(doc));
    } else {
      EXPECT_EQ(*back, doc);
    }
  });
}

TEST_F(SettingJobs, ADocumentThatDoesNotDecodeIsDamagedForTheRunAndItsRowIsKept) {
  // In order: null, no text, blanks, a second value after the first, a repeated field, and a
  // fraction where a whole number belongs.
  constexpr std::string_view kBad[] = {"null", "", "  ", R"({"bot_enabled":false} {})", R"({"theme":"a","theme":"a"})",
                                       R"({"keep_chat_days":1.5})"};
  for (std::string_view bad : kBad) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "engine", bad));
    auto loaded = run(load_setting_job<EngineSetting>(*engine_));
    ASSERT_FALSE(loaded);
    const auto* failure = loaded.error().as<EngineError::Store>();
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(store::is_decoding_failure(failure->error));
    // The message has to say where decoding stopped, so that the log leads to the place in the
    // row.
    EXPECT_NE(to_text(loaded.error()).find("line 1"), std::string::npos) << to_text(loaded.error());

    auto for_run = run(load_setting_for_run<EngineSetting>(*engine_));
    ASSERT_TRUE(for_run);
    EXPECT_EQ(*for_run, app_settings_default());
    // Answering with the default must not write it: the unreadable text stays for the user to
    // recover.
    EXPECT_EQ(stored("engine"), std::string(bad));
    const auto damaged = engine_->start_report().get().damaged_settings;
    // The report is shared by all passes of the loop, so a size of 1 on the later ones shows that
    // damage is listed once per key and does not pile up.
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].key, "engine");
  }
  // Saving the setting again mends it.
  ASSERT_TRUE(run(save_setting_job<EngineSetting>(*engine_, app_settings_default())));
  // The mark goes because save_setting_held calls forget_damaged after a save that succeeded; a
  // failed save would leave it.
  EXPECT_TRUE(engine_->start_report().get().damaged_settings.empty());
}

// `[1,` is cut off, so the load inside the update fails and the job returns before it calls
// `change` or starts a save. The row must keep its exact text.
TEST_F(SettingJobs, AnUpdateOverADamagedDocumentIsRefused) {
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "creator_links", "[1,"));
  auto changed = run(update_setting_job<CreatorLinksSetting>(*engine_, [](core::CreatorLinks& l) { l.kick = "k"; }));
  ASSERT_FALSE(changed);
  EXPECT_TRUE(changed.error().is<EngineError::Store>());
  EXPECT_EQ(stored("creator_links"), "[1,");
}

TEST_F(SettingJobs, AFailedWriteAnswersTheStoreErrorAndChangesNothing) {
  // The first save puts a row in place. The trigger set below fires on UPDATE, so a save that
  // inserted a new row would get past it.
  ASSERT_TRUE(run(save_setting_job<LoyaltySetting>(*engine_, filled<LoyaltySetting>())));
  const auto before = stored("loyalty");
  // The database refuses the write inside the transaction, as a full disk would.
  sql("CREATE TRIGGER refuse_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");

  auto saved = run(save_setting_job<LoyaltySetting>(*engine_, core::default_loyalty_config()));
  ASSERT_FALSE(saved);
  // The text raised by the trigger reaches the caller as it is, behind the store's prefix.
  EXPECT_EQ(to_text(saved.error()), "database error: disk is full");
  EXPECT_EQ(stored("loyalty"), before);

  // Here the load and the change succeed and the save is what fails. The caller gets the error,
  // not the changed document, which exists nowhere but in the job.
  auto updated = run(update_setting_job<LoyaltySetting>(*engine_, [](core::LoyaltyConfig& c) { c.per_interval = 99; }));
  ASSERT_FALSE(updated);
  EXPECT_EQ(stored("loyalty"), before);

  // The in-memory engine settings stay as they were when their save fails.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "engine", json::to_text(app_settings_default())));
  // Taken as a copy before the patch. The engine row planted just above matters for the same
  // reason as the first save: the patch must meet an existing row for the trigger to refuse it.
  const EngineSettings in_memory = engine_->settings().app();
  auto patched = run(apply_settings_patch(*engine_, SettingsPatch{{"bot_enabled", json::Value(false)}}));
  ASSERT_FALSE(patched);
  EXPECT_EQ(engine_->settings().app(), in_memory);

  sql("DROP TRIGGER refuse_settings;");
  // Also shows that the failed save and update gave the key's lock back; had one kept it, this
  // save would wait for ever.
  EXPECT_TRUE(run(save_setting_job<LoyaltySetting>(*engine_, core::default_loyalty_config())));
}

// Each of the 24 updates reads follow_bonus, adds 1 and saves. If two read the same value, one
// addition would vanish and the final sum would fall short of default + 24.
TEST_F(SettingJobs, UpdatesOfOneKeyNeverLoseEachOther) {
  constexpr int kUpdates = 24;
  std::latch done(kUpdates);
  for (int i = 0; i < kUpdates; ++i) {
    // The engine and the latch are passed as parameters, not captured: a coroutine keeps its
    // parameters in its frame, while the captures would go with the temporary lambda. The latch is
    // held by reference and outlives the tasks because the test waits on it.
    async::spawn(runtime_.executor(), "update", [](EngineRef engine, std::latch& done) -> async::Task<void> {
      auto update = update_setting_job<LoyaltySetting>(*engine, [](core::LoyaltyConfig& c) { c.follow_bonus += 1; });
      auto updated = co_await std::move(update);
      EXPECT_TRUE(updated);
      // Counted down after a failed update too, since EXPECT does not leave the coroutine;
      // otherwise the wait below would never end.
      done.count_down();
    }(engine_, done));
  }
  done.wait();
  auto final_doc = run(load_setting_job<LoyaltySetting>(*engine_));
  ASSERT_TRUE(final_doc);
  EXPECT_EQ(final_doc->follow_bonus, core::default_loyalty_config().follow_bonus + kUpdates);
}

TEST_F(SettingJobs, TheCatalogFloorNeedsBothTimes) {
  struct Case {
    std::string_view text;
    bool reads;
  };
  // The array form is signed_at, then generated_at, and must hold exactly two; the object form may
  // swap them and carry unknown fields. 6e0 equals 6 but is refused, because a whole number may
  // not be written with an exponent.
  constexpr Case kCases[] = {{"[5, 6]", true},  {R"({"generated_at":6,"signed_at":5,"x":[1]})", true},
                             {"[5]", false},    {"[5, 6, 7]", false},
                             {R"({"signed_at":5})", false}, {R"({"signed_at":5,"generated_at":6e0})", false}};
  for (const auto& c : kCases) {
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "store_catalog_floor", c.text));
    auto floor = run(load_setting_job<CatalogFloorSetting>(*engine_));
    EXPECT_EQ(floor.has_value(), c.reads) << c.text;
    if (floor) {
      EXPECT_EQ(*floor, (CatalogFloor{5, 6})) << c.text;
    }
  }
}

// The exact texts other programs and older versions read.
TEST_F(SettingJobs, TheObsDocumentsKeepTheirWrittenForm) {
  ASSERT_TRUE(run(save_setting_job<ObsSetting>(*engine_, ObsSettings{})));
  // `manual` is absent here because it is at its default.
  EXPECT_EQ(stored("obs"), R"({"host":"127.0.0.1","port":4455})");
  ASSERT_TRUE(run(save_setting_job<ObswsSetting>(*engine_, filled<ObswsSetting>())));
  // Unlike the obs document, this one writes `lan` even when it is false.
  EXPECT_EQ(stored("obsws"), R"({"enabled":true,"port":4455,"lan":false})");
  // An older row with the password equivalents in it still reads.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "obsws",
                                    R"({"enabled":true,"port":4456,"lan":true,"salt":"s","secret":"x"})"));
  auto old = run(load_setting_job<ObswsSetting>(*engine_));
  ASSERT_TRUE(old);
  // The two extra fields are ignored on load, so they do not make the row a damaged one.
  EXPECT_EQ(*old, (ObswsSettings{.enabled = true, .port = 4456, .lan = true}));
}

}  // namespace
}  // namespace corvalith::engine
