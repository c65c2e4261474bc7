// The stored forms of the documents kept for features that start from them:
// what each load accepts, what it refuses, and what a save writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "engine/jobs/settings/schedule_read.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// One stored text with the document its load must give. `loads` is an optional of its own, so
// "refused" stays apart from "loads as the default document", which is written out as an ordinary
// value.
template <class S>
struct Case {
  std::string_view stored;
  std::optional<typename S::Doc> loads;  // none: the row does not decode
};

class SettingDocuments : public testing::EngineTest {
 protected:
  // Each text goes into the row raw, past the encoder, so forms that a save would never write can
  // be tried too. The cases of one list overwrite the same row in turn. A failed ASSERT leaves
  // this helper at that case, so the rest of the list is skipped while the calling test goes on.
  template <class S>
  void expect_loads(std::initializer_list<Case<S>> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.stored);
      ASSERT_TRUE(store::upsert_setting(engine_->store(), S::key, c.stored));
      auto loaded = run(load_setting_job<S>(*engine_));
      if (!c.loads) {
        ASSERT_FALSE(loaded);
        // An empty result is not enough: a database failure would look the same. The error has to
        // be the store's, and of the decoding kind that load_setting_for_run answers with a
        // default.
        const auto* failure = loaded.error().template as<EngineError::Store>();
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(store::is_decoding_failure(failure->error)) << to_text(loaded.error());
        continue;
      }
      ASSERT_TRUE(loaded) << to_text(loaded.error());
      // An entry with the `nothing` rule loads as an optional document, so it is compared with the
      // optional `c.loads` itself; the others load as the plain document.
      if constexpr (S::missing == MissingSetting::nothing) {
        EXPECT_EQ(*loaded, c.loads);
      } else {
        EXPECT_EQ(*loaded, *c.loads);
      }
    }
  }
  // Saves through the job, then reads the row back as raw text. A failed read or an absent row
  // gives an empty string, so the caller's comparison fails instead of dereferencing nothing.
  template <class S>
  std::string saved_text(const typename S::Doc& doc) {
    EXPECT_TRUE(run(save_setting_job<S>(*engine_, doc)));
    auto text = read_setting(engine_->store(), S::key);
    return text && *text ? **text : std::string();
  }
};

core::ScheduledStream planned(std::string id, std::int64_t start) {
  return {.id = std::move(id), .platforms = {core::Platform::Twitch}, .start_ms = start, .remind_minutes = 10};
}

// An element may be an object or an array of its fields in order, but `[["a",{},["twitch"],1]]`
// stops before remind_minutes and is refused. Platform words are case-sensitive, 1.0 is no whole
// number, and 4294967296 is one more than 32 unsigned bits hold. One bad element, such as the
// trailing `{}`, refuses the whole list.
TEST_F(SettingDocuments, TheScheduleReadsItsListAndRefusesAnyBadElement) {
  const std::string one = R"({"id":"a","info":{},"platforms":["twitch"],"start_ms":1,"remind_minutes":10})";
  auto a = planned("a", 1);
  expect_loads<ScheduleSetting>({
      {"[]", std::vector<core::ScheduledStream>{}},
      {"[" + one + "]", std::vector{a}},
      {R"([["a",{},["twitch"],1,10]])", std::vector{a}},
      {R"([["a",{},["twitch"],1]])", std::nullopt},
      {R"([{"id":"a","info":{},"platforms":["Twitch"],"start_ms":1,"remind_minutes":10}])", std::nullopt},
      {R"([{"id":"a","info":{},"platforms":[],"start_ms":1,"remind_minutes":-1}])", std::nullopt},
      {R"([{"id":"a","info":{},"platforms":[],"start_ms":1,"remind_minutes":4294967296}])", std::nullopt},
      {R"([{"id":"a","info":{},"platforms":[],"start_ms":1.0,"remind_minutes":1}])", std::nullopt},
      {R"([{"id":"a","info":{},"platforms":[],"start_ms":1,"remind_minutes":1,"reminded":null}])", std::nullopt},
      {"[" + one + ",{}]", std::nullopt},
      {"null", std::nullopt},
      {"{}", std::nullopt},
  });
}

// The row keeps an array, and read_schedule does the sorting. Starts of 3000, 1000, 2000, 2000 and
// -5 come back as n, a, b, b2, c, so a negative start sorts first. The tie at 2000 puts b before
// b2, which is both their stored order and their id order.
TEST_F(SettingDocuments, TheScheduleComesBackByStartAndStoresAsAnArray) {
  EXPECT_EQ(saved_text<ScheduleSetting>({}), "[]");
  auto b = planned("b", 2000);
  // No id is set on this broadcast, and the text expected below has no id field.
  b.broadcasts.push_back({.platform = "twitch", .url = "https://t"});
  const std::vector stored{planned("c", 3000), planned("a", 1000), b, planned("b2", 2000), planned("n", -5)};
  const std::string text = saved_text<ScheduleSetting>(stored);
  EXPECT_NE(text.find(R"("broadcasts":[{"platform":"twitch","url":"https://t"}])"), std::string::npos) << text;

  auto read = run(read_schedule(*engine_));
  ASSERT_TRUE(read) << to_text(read.error());
  std::vector<std::string> ids;
  for (const auto& s : *read) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"n", "a", "b", "b2", "c"}));

  // A stored null is not an empty schedule: read_schedule passes the decoding error on instead of
  // answering an empty list.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "schedule", "null"));
  auto broken = run(read_schedule(*engine_));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is<EngineError::Store>());
}

// Absent fields take their defaults, also when an array stops early: `["suggest",30]` sets the
// first two and leaves the rest. Null is accepted for about_approved but not for rules. A mode may
// be written as a word or as `{"act":null}`, and "Act" with a capital is refused. The numbers 0
// and 100000 load as they stand, with no clamping.
TEST_F(SettingDocuments, TheSmartSettingsTakeTheirDefaultsAndRefuseOtherWords) {
  const core::SmartSettings defaults;
  expect_loads<SmartSetting>({
      {"{}", defaults},
      {R"({"moderation":"act","act_timeout_s":120})", core::SmartSettings{.moderation = core::ModerationMode::Act, .act_timeout_s = 120}},
      {R"(["suggest",30])", core::SmartSettings{.moderation = core::ModerationMode::Suggest, .act_timeout_s = 30}},
      {R"({"act_timeout_s":0,"reply_gap_s":100000,"about_approved":null})", core::SmartSettings{.act_timeout_s = 0, .reply_gap_s = 100000}},
      {R"({"moderation":{"act":null}})", core::SmartSettings{.moderation = core::ModerationMode::Act}},
      {R"({"moderation":"Act"})", std::nullopt},
      {R"({"rules":null})", std::nullopt},
      {R"({"reply_gap_s":-1})", std::nullopt},
      {"null", std::nullopt},
  });
  // A save writes the defaults out in full, with an unset about_approved as null, so the row does
  // not depend on later defaults.
  EXPECT_EQ(saved_text<SmartSetting>({}),
            R"({"moderation":"off","act_timeout_s":60,"rules":"","replies":false,"about":"","about_approved":null,)"
            R"("reply_gap_s":60})");
}

// A repeated key inside `docs` is allowed and the later record stands: "d" ends with version 2 and
// hash "y". Each record needs its hash as well as its version. A null last_error equals none at
// all, and 9223372036854775808 is one above the largest signed 64-bit number, so `since` refuses
// it.
TEST_F(SettingDocuments, TheCloudSyncStateKeepsAnyErrorValueAndNeedsWholeSeenRecords) {
  SyncState on;
  on.enabled = true;
  SyncState positional = on;
  positional.use_cloud_overlays = true;
  positional.since = 42;
  SyncState seen;
  seen.docs["d"] = {.version = 2, .hash = "y"};
  seen.last_error = json::Value{{"any", {1, "two"}}};
  expect_loads<CloudSyncSetting>({
      {"{}", SyncState{}},
      {R"({"enabled":true})", on},
      {"[true,true,42]", positional},
      {R"({"docs":{"d":{"version":1,"hash":"x"},"d":{"version":2,"hash":"y"}},"last_error":{"any":[1,"two"]},"last_sync_at":null})", seen},
      {R"({"last_error":null})", SyncState{}},
      {R"({"docs":{"d":{"version":3}}})", std::nullopt},
      {R"({"last_sync_at":1.5})", std::nullopt},
      {R"({"since":9223372036854775808})", std::nullopt},
      {"null", std::nullopt},
  });
}

// next_seq takes the whole unsigned 64-bit range, up to 18446744073709551615. Null is refused for
// the list `queue`, yet it is a valid event: `[4,null]` loads as seq 4 with a JSON null. An item
// that leaves out its seq or its event is refused, while an unknown field such as "other" is
// ignored.
TEST_F(SettingDocuments, TheDiscordOutboxRefusesNullsAndIncompleteItems) {
  discord::pro::Saved biggest;
  biggest.next_seq = 18446744073709551615u;
  discord::pro::Saved queued;
  queued.ends.push_back({.seq = 4, .event = json::Value(nullptr)});
  expect_loads<DiscordProSetting>({
      {R"({"other":1})", discord::pro::Saved{}},
      {R"({"next_seq":18446744073709551615})", biggest},
      {R"({"ends":[[4,null]]})", queued},
      {R"({"queue":null})", std::nullopt},
      {R"({"next_seq":-1})", std::nullopt},
      {R"({"next_seq":1.5})", std::nullopt},
      {R"({"go_live":"true"})", std::nullopt},
      {R"({"queue":[{"seq":1}]})", std::nullopt},
      {R"({"ends":[{"event":{}}]})", std::nullopt},
      {R"({"live":{"a":5}})", std::nullopt},
  });
}

// Repeats are treated by where they stand. Two "twitch" tracks load and the later one gives the
// key "a"; two "ann" chatters become one name; but `viewers` twice within one track refuses the
// row. Tracks must be an object, although the document itself may be an array, even an empty one.
// A queue item of an unknown type refuses the whole document.
TEST_F(SettingDocuments, TheUnsentHistoryReadsTracksAsRecordsAndChattersAsASet) {
  history::Saved keyed;
  keyed.tracks["twitch"].key = "a";
  history::Saved positional;
  positional.tracks["kick"] = {.key = "k", .started_at = 5};
  history::Saved chatters;
  chatters.tracks["twitch"].chatters.names = {"ann"};
  history::Saved biggest;
  biggest.tracks["youtube"].viewers = 18446744073709551615u;
  biggest.tracks["youtube"].started_at = -3;
  expect_loads<HistoryUploadSetting>({
      {"{}", history::Saved{}},
      {"[{},[]]", history::Saved{}},
      {R"({"tracks":{"twitch":{"key":"x"},"twitch":{"key":"a","more":[{"b":1}]}}})", keyed},
      {R"({"tracks":{"kick":["k",5]}})", positional},
      {R"({"tracks":{"twitch":{"chatters":["ann","ann"]}}})", chatters},
      {R"({"tracks":{"youtube":{"viewers":18446744073709551615,"started_at":-3}}})", biggest},
      {R"({"queue":null})", std::nullopt},
      {"[]", history::Saved{}},
      {R"({"tracks":[]})", std::nullopt},
      {R"({"tracks":{"twitch":5}})", std::nullopt},
      {R"({"tracks":{"twitch":{"viewers":1,"viewers":2}}})", std::nullopt},
      {R"({"tracks":{"twitch":{"viewers":-1}}})", std::nullopt},
      {R"({"tracks":{"twitch":{"viewers":1.5}}})", std::nullopt},
      {R"({"tracks":{"twitch":{"started_at":9223372036854775808}}})", std::nullopt},
      {R"({"tracks":{"twitch":[0,0,0,0,0,0,0,0,0,[],0,0,0,[],{},0,0,0]}})", std::nullopt},
      {R"({"queue":[{"type":"later"}]})", std::nullopt},
  });
  // youtube is added before kick, yet the text has to begin with kick: tracks are written in key
  // order, not in the order they were added.
  history::Saved two;
  two.tracks["youtube"].key = "y";
  two.tracks["kick"].key = "k";
  const std::string text = saved_text<HistoryUploadSetting>(two);
  EXPECT_TRUE(text.starts_with(R"({"tracks":{"kick":{"key":"k","started_at":0,"title":null,"category":null,)")) << text;
  EXPECT_NE(text.find(R"("chatters":[],"new_chatters":0,"follows":0,"subs":0,"tips":[],"platform_value":{},)"
                      R"("last_sample_at":0,"last_seen":0})"),
            std::string::npos)
      << text;
  // The first two braces close the last track and the tracks object, which shows that `queue`
  // comes after them and is written even when empty.
  EXPECT_TRUE(text.ends_with(R"(}},"queue":[]})")) << text;
}

// Null for synced_at, error or voice loads as the field left unset. The bare text google:x is
// refused because without quotes it is not JSON.
TEST_F(SettingDocuments, TheCloudBotAndTheCloudVoiceReadNullAsNothing) {
  cloud_bot::Saved failed;
  failed.error = json::Value("timed out");
  expect_loads<CloudBotSetting>({
      {"{}", cloud_bot::Saved{}},
      {R"({"synced_at":null,"error":null})", cloud_bot::Saved{}},
      {R"({"error":"timed out"})", failed},
      {R"({"synced_at":1.5})", std::nullopt},
      {R"({"version":9223372036854775808})", std::nullopt},
  });
  expect_loads<TtsCloudSetting>({
      {R"({"voice":null})", core::CloudChoice{}},
      {R"(["google:x"])", core::CloudChoice{.voice = "google:x"}},
      {"google:x", std::nullopt},
  });
  EXPECT_EQ(saved_text<CloudBotSetting>({}),
            R"({"enabled":false,"version":0,"pushed_hash":null,"synced_at":null,"counters_seen":0,"error":null})");
}

// The two loads without a row have to come first, since expect_loads leaves a row behind under the
// same key.
TEST_F(SettingDocuments, MusicAndSavedStreamInfoDefaultWithoutARow) {
  EXPECT_EQ(run(load_setting_job<MusicSetting>(*engine_)), MusicConfig{});
  EXPECT_EQ(run(load_setting_job<StreamInfoSetting>(*engine_)), core::stream_info::Saved{});
  // The stored `C:\\now.txt` is JSON with an escaped backslash, so it decodes to a path with one.
  // Text after the document, an empty row and a repeated field are refused, even when both copies
  // say the same.
  expect_loads<MusicSetting>({
      {"{}", MusicConfig{}},
      {R"({"song":"file","file":"C:\\now.txt","x":1})", MusicConfig{.song = SongSource::File, .file = "C:\\now.txt"}},
      {R"({"song":"spotify"})", std::nullopt},
      {R"({"song":"off","song":"off"})", std::nullopt},
      {R"({} x)", std::nullopt},
      {"", std::nullopt},
  });
  // youtube_pending may be null, but the list `presets` may not, and a repeated empty `presets` is
  // still a repeat.
  expect_loads<StreamInfoSetting>({
      {R"({"history":[]})", core::stream_info::Saved{}},
      {R"({"youtube_pending":null,"other":[1]})", core::stream_info::Saved{}},
      {R"({"presets":null})", std::nullopt},
      {R"({"presets":[],"presets":[]})", std::nullopt},
  });
  EXPECT_EQ(saved_text<MusicSetting>({}), R"({"beat_input":null,"song":"off","file":null})");
  EXPECT_EQ(saved_text<StreamInfoSetting>({}), R"({"presets":[],"history":[],"youtube_pending":null})");
}

}  // namespace
}  // namespace corvalith::engine
