// The records that already have a JSON form against the schemas that describe
// them: the written form, default and filled, validates with ajv, and the
// schema names exactly the members the form writes.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/audience/poll.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "core/design/obs/theme_plan.hpp"
#include "core/labels/channel_totals.hpp"
#include "core/links/creator_links.hpp"
#include "core/links/resolved_links.hpp"
#include "core/bot/commands/bot_modules.hpp"
#include "core/show/preflight_view.hpp"
#include "core/show/show_config.hpp"
#include "core/show/show_session.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/music/music_view.hpp"
#include "engine/obs/obs_health.hpp"
#include "engine/obs/obs_link_check.hpp"
#include "engine/obs/overlay_into_obs.hpp"
#include "server/routes/core/obs_link_routes.hpp"
#include "engine/golive/golive_view.hpp"
#include "engine/obs/golive_picture.hpp"
#include "golive/encode_plan_view.hpp"
#include "golive/golive_config.hpp"
#include "server/routes/api_keys.hpp"
#include "server/http/api_error.hpp"
#include "server/spec/component_schemas.hpp"
#include "server/testing/schema_check.hpp"
#include "store/tables/installs/installed_item_view.hpp"
#include "store/testing/temp_folder.hpp"
#include "server/routes/show/preflight_routes.hpp"
#include "show/obs_theme/theme_plan_proposal.hpp"
#include "server/routes/show/show_routes.hpp"
#include "server/routes/streaminfo/stream_info_routes.hpp"
#include "server/routes/studio/outputs/streaming_route.hpp"
#include "studio/settings/auto_config_view.hpp"

namespace corvalith::server::spec {
namespace {

using core::ApiKeyScope;

// Names a component schema and holds two JSON texts that should fit it. The test reads an empty
// default_form as "no default to check" and sends the filled form in its place.
struct Pair {
  std::string schema;
  std::string default_form;  // empty for a request: an empty name or question is refused, as the route refuses it
  std::string filled_form;   // every member the form can write
};

// For types whose empty value is legal output. T has to be default constructible, and its T{} has
// to pass the schema as it stands.
template <class T>
Pair pair_of(std::string schema, const T& filled) {
  return {std::move(schema), json::to_text(T{}), json::to_text(filled)};
}

// For types whose empty value the schema would refuse. Only the filled form is then checked, so
// mistakes in how an empty value is written don't show up here.
template <class T>
Pair request_of(std::string schema, const T& filled) {
  return {std::move(schema), "", json::to_text(filled)};
}

// Takes the text from a whole API error response, so the sample has the outer `error` object that
// clients receive and not just the bare record.
std::string error_body(ApiError e) { return std::get<std::string>(api_error_response(std::move(e)).body); }

// The values are given by position. The four numbers at the end can change places without a
// compile error, so keep them in step with the record when its members change.
store::ApiKeyRecord key_summary() {
  return {"k1", "deck", "qx_key_ab12", {ApiKeyScope::Chat, ApiKeyScope::Settings}, 1000, 2000, 1500, 1800};
}

// Used both on its own and inside the StoreMutationResult sample. The lists have one element and
// the texts are not empty, so no member is left at its empty value.
store::StoreInstalledItem installed_item() {
  return {"neon", store::StoreItemKind::Overlay, store::StorePackageFormat::Corvadesign, "Neon", "1.2.0", "c1", "Cee",
          1, 2, "ab", {"d1"}, {"r1"}, "pl", true, "u1", "1.3.0", true};
}

// pairs() dereferences `vertical` for the VerticalSetupView sample, so it has to stay set here;
// dereferencing an empty optional is undefined.
golive::ObsSetupStatus obs_setup_filled() {
  return {.connected = true,
          .points_here = true,
          .streaming = true,
          .before = "Twitch",
          .aitum = std::vector<golive::AitumOutput>{{"TikTok", core::Platform::Kick, true}},
          .vertical = golive::VerticalSetupStatus{true, true, "live.twitch.tv"}};
}

// Sets the members that need more than a default to appear in full. The encode group gets just an
// id, since the name comparison looks at the top level only and EncodeGroupView has its own entry
// in pairs().
engine::GoLiveView golive_filled() {
  engine::GoLiveView view;
  view.ingest = "rtmp://127.0.0.1:1935/live";
  view.encode_groups = {golive::EncodeGroupView{.id = "main"}};
  view.upload = golive::UploadMeasurement{.at = 1, .measured_by = "cloudflare"};
  view.cut.state = golive::CutState{golive::cut_state::Running{"libx264", "the processor"}};
  view.obs = obs_setup_filled();
  return view;
}

// Not a believable run: the state is Applied while an error, a rollback reason and a restored
// setup are set as well. The sample exists to get every member written at once, so a new member of
// the view has to be given a value here too.
studio::AutoConfigView auto_config_filled() {
  // Stands in for both `applied` and `restored`, which share this type.
  const studio::AutoConfigAppliedSummary applied{"hardware", "nvenc", {{"preset", json::Value("p5")}},
                                                 std::array<std::uint32_t, 2>{1280, 720}, 60, 6000, "NVENC 720p60"};
  studio::AutoConfigView view;
  view.state = studio::AutoConfigState::Applied;
  view.job_id = "j1";
  view.phase = studio::AutoConfigPhase::Picking;
  view.current_label = "Picking";
  view.candidates = {{.encoder_backend = "ffmpeg", .studio_encoder_id = "nvenc", .label = "NVENC", .preset = "p5",
                      .cpu_pct = 12.5, .gpu_pct = 40, .reason = "Fast enough."}};
  view.upload_check = studio::AutoConfigUploadCheck{
      .at = 1, .measured_by = "twitch",
      .rows = {{.id = "tw", .name = "Twitch", .server = "a", .delay_ms = 20, .need_kbps = 6000, .problem = "late"}},
      .verdict = {.upload_kbps = 9000, .need_kbps = 6000, .fits = true, .fit_count = 1, .message = "It fits."}};
  view.upload_error = "none";
  view.picked = studio::AutoConfigRecommendation{.encoder = "hardware", .video_encoder = "nvenc",
                                                 .studio_encoder_id = "nvenc", .label = "NVENC", .preset = "p5",
                                                 .scale = std::array<std::uint32_t, 2>{1280, 720}, .why = "Fits."};
  view.duration_ms = 9;
  view.error = "late";
  view.applied = applied;
  view.rollback_trigger = studio::RollbackTrigger::Timeout;
  view.rollback_reason = "Not kept.";
  view.restored = applied;
  return view;
}

// Fills a StreamInfo, including the overrides under `per`, which are StreamInfo values themselves.
// `own` has a title and no overrides of its own, so the nesting ends after one level.
core::StreamInfo stream_info_filled() {
  core::StreamInfo own;
  own.title = "Own";
  core::StreamInfo info;
  info.title = "Build";
  info.category = core::Category{"Just Chatting", {"509658", "20", "15"}};
  info.tags = std::vector<std::string>{"cozy"};
  info.language = "en";
  info.description = "Building";
  info.thumbnail = "m1";
  info.per.twitch = own;
  info.per.youtube = own;
  info.per.kick = own;
  return info;
}

// pairs() takes front() of `history`, of that entry's `results` and of `platforms` to get the
// samples for the smaller records. Those lists must not become empty, as front() on an empty
// vector is undefined.
StreamInfoView stream_info_view_filled() {
  core::PlatformResult result{core::Platform::Youtube, true, {"title"}, {"tags: none"},
                              core::PlatformError{"refused", "YouTube refused: no.", "Try again."}, true, "Gaming"};
  // The same entry fills the view's first member and its history.
  core::HistoryEntry entry{stream_info_filled(), 9, {result}};
  engine::StreamInfoPlatformStatus state;
  state.needs = "Connect Twitch in Settings, Accounts.";
  return {entry, {core::Preset{"01HZZZZZZZZZZZZZZZZZZZZZZZ", "Evening", stream_info_filled(), 5}}, {entry}, {state}};
}

// Also the source of the ShowAtZero sample, which is read from `at_zero`; the chat text set here
// is what makes that sample differ from the default.
core::ShowConfig show_config_filled() {
  core::ShowConfig c;
  c.preset_id = "p1";
  c.starting_scene = "Intro";
  c.live_scene = "Live";
  c.ending_scene = "End";
  c.mic_sources = {"Mic"};
  c.cam_sources = {"Cam"};
  c.platforms = {core::Platform::Twitch};
  c.at_zero.chat = "We're live!";
  return c;
}

// Lists the records under test. To cover another one, add a line with pair_of when its empty value
// is legal, or with request_of when it is not. Each sample is turned into text while the list is
// built, so references into temporary views, such as the history entry's, are used before those
// views go away.
std::vector<Pair> pairs() {
  core::CreatorLinks links;
  // One text for all the links is enough: the test compares member names and checks the values
  // only as far as the schema does.
  links.twitch = links.youtube = links.kick = links.facebook = links.discord = "ana";
  links.instagram = links.x = links.tiktok = links.website = links.schedule_text = "ana.example";
  links.custom = {{"Shop", "shop.example"}};
  core::ResolvedLinks resolved;
  resolved.twitch = resolved.youtube = resolved.kick = resolved.facebook = resolved.discord = "https://a.example";
  resolved.instagram = resolved.x = resolved.tiktok = resolved.website = "https://b.example";
  resolved.custom = {{"Shop", "https://shop.example"}};
  resolved.socials = {"https://a.example"};
  resolved.channel_name = "Ana";
  resolved.next_stream = "Friday";
  resolved.next_stream_at = 1700000000000;
  // Made first because it is used twice: as its own sample and inside the poll below.
  const core::PlatformPollStatus poll_status{core::Platform::Youtube, core::PlatformPollMode::Native, "p-1",
                                             core::PlatformPollState::Ended, "ended on the platform"};
  // The sample's numbers agree with each other: 3 and 1 for the two choices add up to the 4 that
  // follows them.
  core::PollView poll{"poll-1", "Best?", {{"a", 3}, {"b", 1}}, 4, 1000, 61000, true, {1}, {poll_status}};
  // Entries written out as three texts are those the helpers don't fit. ObsLinkStatus and
  // GoLiveView are written by functions of their own, ApiError needs its wrapper,
  // StoreMutationResult needs an action even in its default form, and DestinationQuality spells
  // out its two values.
  return {
      {"ApiError", error_body(ApiError{}), error_body(api_error(404, "no_route", "There's no such API route.", "Check it."))},
      request_of("ApiKeyCreate", ApiKeyCreate{"deck", {ApiKeyScope::ReadOnly}, 99}),
      pair_of("ApiKeySummary", key_summary()),
      pair_of("ApiKeyCreated", ApiKeyCreated{key_summary(), "qx_key_00"}),
      pair_of("ApiKeyAuditEntry", store::ApiKeyAuditEntry{"a1", "k1", "deck", "GET", "/status", 200, 1000}),
      pair_of("ApiKeysView", ApiKeysView{{key_summary()}, {store::ApiKeyAuditEntry{"a1", "k1", "deck", "GET", "/chat", 403, 9}}}),
      pair_of("ChannelTotal", core::ChannelTotal{12, core::TotalStatus::Error, "failed", true, true, 5}),
      pair_of("CustomLink", core::CustomLink{"Shop", "shop.example"}),
      pair_of("CreatorLinks", links),
      pair_of("ResolvedLinks", resolved),
      request_of("PollSpec", core::PollRequest{"Best?", {"a", "b"}, 60, true}),
      request_of("ShowStartRequest", ShowStartBody{true, false}),
      request_of("ShowEndRequest", ShowEndBody{true}),
      request_of("PreflightFixRequest", PreflightFixBody{"action:unmute:Mic"}),
      pair_of("PreflightView",
              core::PreflightView{{{"obs", "Studio", core::ChecklistStatus::Ok, "Running.", std::nullopt},
                                   {"mic:Mic", "Mic", core::ChecklistStatus::Fail, "Muted in the Studio: nobody will hear you.",
                                    core::ChecklistFix{"Unmute", "action:unmute:Mic"}}},
                                  false}),
      pair_of("ShowRun", core::ShowSession{"01HZZZZZZZZZZZZZZZZZZZZZZZ", core::SessionPhase::Ended, 1000, 61000, "Live",
                                           62000, {{"countdown", "Countdown", "skipped", "Cancelled."}}}),
      pair_of("StreamBody", StreamBody{true, true}),
      pair_of("ShowConfig", show_config_filled()),
      pair_of("ShowAtZero", show_config_filled().at_zero),
      pair_of("ShowWatch", core::LiveWatchConfig{}),
      pair_of("ModulesConfig", core::ModulesConfig{}),
      pair_of("MusicView", engine::MusicView{{"Desktop Audio", engine::SongSource::File, "C:\\now.txt"},
                                             {true, 0.42, "Song", "Band"},
                                             "The beat input isn't there.",
                                             "The song file can't be read."}),
      request_of("MusicConfigPatch", engine::MusicConfig{"Mic", engine::SongSource::Player, std::nullopt}),
      pair_of("StreamInfo", stream_info_filled()),
      pair_of("StreamInfoView", stream_info_view_filled()),
      pair_of("StreamInfoHistoryEntry", stream_info_view_filled().history.front()),
      pair_of("PlatformResult", stream_info_view_filled().history.front().results.front()),
      pair_of("PlatformEditState", stream_info_view_filled().platforms.front()),
      request_of("PresetCreate", core::Preset{"", "Evening", stream_info_filled(), 0}),
      request_of("StreamInfoApplyRequest", StreamInfoApplyBody{stream_info_filled(), std::vector<std::string>{"twitch"}}),
      pair_of("PlatformPollStatus", poll_status),
      pair_of("PollView", poll),
      {"DestinationQuality", json::to_text(golive::DestinationQuality{}),
       json::to_text(golive::DestinationQuality{golive::CustomQuality{1280, 720, 30, 6000, golive::VideoCodec::Vp9}})},
      pair_of("AutoConfigView", auto_config_filled()),
      pair_of("ObsHealth", engine::ObsHealth{1, true, 1.5, 300, 2.5, 59.9, 1, 2, 3, 6000,
                                             {{"render", "warn", "1.0% of frames missed while rendering.", "Cap it."}}}),
      pair_of("ObsDetection", engine::ObsDetection{true, 4455, true, true, false, "off"}),
      pair_of("ObsThemeResult",
              core::ObsThemeResult{{{"screen.brb", "Be Right Back", core::ThemeStepStatus::Skipped, "Left out."}},
                                   core::ObsThemeView{"builtin.neon", "Neon", 5,
                                                      {{"brb", "Be Right Back", "Neon \u00b7 Be Right Back",
                                                        core::ScreenRole::Brb, true},
                                                       {"ending", "Ending", "Ending", std::nullopt, std::nullopt}}}}),
      pair_of("ThemePlanProposal",
              show::ThemePlanProposal{core::ThemePlan{"Neon \u00b7 ", {{"brb", core::place::New{}, {}, {}}}},
                                      {{"brb", "Be Right Back"}},
                                      {"Game"},
                                      {"Cam"},
                                      {{"SE", "StreamElements", {"Game"}}},
                                      core::ObsThemeView{"neon", "Neon", 1, {}}}),
      request_of("ThemePlan", core::ThemePlan{"Neon \u00b7 ",
                                              {{"brb", core::place::New{}, std::string("Chat"), core::ScreenRole::Brb},
                                               {"live", core::place::Replace{"Game"}, std::nullopt, std::nullopt},
                                               {"end", core::place::Skip{}, std::nullopt, std::nullopt}},
                                              false, {"SE Alerts"}, false, true}),
      pair_of("ScenesConfig", core::ScenesConfig{.brb_scene = "BRB", .game_scenes = {{"game.exe", "Game"}},
                                                 .event_rules = {{.scene = "Hype"}}}),
      {"ObsLinkStatus", json::value_to_text(obs_status_to_json({})),
       json::value_to_text(obs_status_to_json({"connected", std::nullopt, "127.0.0.1", 4455, true, true, "30.2.0",
                                               "5.5.0", "Live"}))},
      pair_of("EncodeGroupView", golive::EncodeGroupView{"main", golive::DestinationCanvas::Main, 1920, 1080, 60, 6000,
                                                         golive::VideoCodec::H264, {"tw"}, 59.9F, 5900, 2, 3.5}),
      pair_of("EncodeBudgetCheck", golive::EncodeBudgetCheck{golive::BudgetStatus::Limit, golive::BudgetSource::Bench,
                                                             120, 200, 1, 2, "Close to the limit."}),
      // An undo summary always names the action it takes back: no empty default.
      request_of("StoreUndoSummary", store::StoreUndoSummary{"u1", "install", "neon", "Neon", 5}),
      pair_of("StoreInstalledItem", installed_item()),
      {"StoreMutationResult", json::to_text(store::StoreMutationResult{.undo = {.action = "install"}}),
       json::to_text(store::StoreMutationResult{store::StoreAction::Update, installed_item(), {},
                                                {"u1", "update", "neon", "Neon", 5}})},
      pair_of("ObsSetupView", obs_setup_filled()),
      pair_of("ObsOverlayPlacement", engine::ObsOverlayPlacement{"Live", "Corvalith: Alerts", true}),
      pair_of("GoLivePicture", engine::GoLivePicture{"data:image/jpg;base64,AAAA", 1920, 1080}),
      pair_of("VerticalSetupView", *obs_setup_filled().vertical),
      {"GoLiveView", json::value_to_text(engine::golive_view_to_json({})),
       json::value_to_text(engine::golive_view_to_json(golive_filled()))},
  };
}

// Collects the top-level keys only. A set ignores the order in which they were written, so
// reordering members in a writer or a schema doesn't fail the test.
std::set<std::string> members(const json::Value& v) {
  std::set<std::string> out;
  for (const auto& [k, _] : v.items()) out.insert(k);
  return out;
}

// The members a schema names, through one level of oneOf alternatives.
std::set<std::string> named_members(const json::Value& schema) {
  // Gathers the union of the names. Plain properties a and b with alternatives naming a, c and d
  // give a, b, c, d, and one filled form then has to write all four. An alternative without
  // `properties` of its own, such as a bare reference, adds nothing, because references aren't
  // followed.
  std::set<std::string> out;
  if (schema.contains("properties")) out = members(schema["properties"]);
  if (schema.contains("oneOf")) {
    for (const auto& alt : schema["oneOf"]) {
      if (alt.contains("properties")) {
        // Kept in a variable so that begin and end come from the same set; two calls to members
        // would give iterators of two different temporaries.
        auto more = members(alt["properties"]);
        out.insert(more.begin(), more.end());
      }
    }
  }
  return out;
}

// Writes the component schemas to a file, has all the sample bodies checked against it in one
// call, then goes through the pairs again to read the verdicts and compare member names. The two
// checks complement each other: validation covers types, required members and allowed values, and
// the comparison covers names that validation can let pass.
TEST(RecordSchemas, WrittenFormsValidateAndNameTheSameMembers) {
  const json::Value schemas = build_component_schemas();
  // Only the file's path goes to the checker, so the folder has to stay in scope until
  // check_bodies has returned.
  store::testing::TempFolder folder;
  const auto doc = folder.path() / "schemas.json";
  json::Value wrapper = json::Value::object();
  // OpenAPI component references point below `components/schemas`, so the map is put at that place
  // for references between schemas to resolve.
  wrapper["components"]["schemas"] = schemas;
  // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
  // closes the file before the checker opens it.
  std::ofstream(doc) << json::value_to_text(wrapper);

  const auto all = pairs();
  std::vector<std::pair<std::string, std::string>> bodies;
  // Adds exactly two bodies per pair, even without a default form, when the filled one goes in
  // twice. The verdict lookup below depends on that: pair i has its verdicts at 2i and 2i + 1, so
  // pair 3 has them at 6 and 7.
  for (const Pair& p : all) {
    bodies.emplace_back(p.schema, p.default_form.empty() ? p.filled_form : p.default_form);
    bodies.emplace_back(p.schema, p.filled_form);
  }
  // The loop below needs one verdict for each body, in the order the bodies were given.
  const auto verdicts = testing::check_bodies({doc.string(), ""}, bodies);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Pair& p = all[i];
    // EXPECT lets the loop go on, so one run reports all the records that don't validate. For a
    // pair without a default form, this verdict is about the filled form and the text after
    // "default" is empty.
    EXPECT_EQ(verdicts[2 * i], "ok") << p.schema << " default " << p.default_form;
    EXPECT_EQ(verdicts[2 * i + 1], "ok") << p.schema << " filled " << p.filled_form;

    auto filled = json::parse_value(p.filled_form);
    // ASSERT and not EXPECT, because the next lines dereference the parsed value. A failure here
    // ends the whole test, and the pairs after it are not looked at.
    ASSERT_TRUE(filled) << p.filled_form;
    // ApiError's members sit under "error".
    const json::Value& written = p.schema == "ApiError" ? (*filled)["error"] : *filled;
    // Goes down to the same level as `written`. If the error's wrapper changes, both choices have
    // to change together, or the comparison sets the wrapper's names against the inner ones.
    const json::Value& schema =
        p.schema == "ApiError" ? schemas["ApiError"]["properties"]["error"] : schemas[p.schema];
    // Equality catches both directions: a member that is written but not in the schema, and one
    // the schema names but the form lacks. Validation alone can accept either, for instance when
    // the missing member is optional. Only the filled form is compared, since a default form may
    // leave optional members out. Nested records are not compared here; they need a pair of their
    // own.
    EXPECT_EQ(members(written), named_members(schema)) << p.schema;
  }
}

}  // namespace
}  // namespace corvalith::server::spec
