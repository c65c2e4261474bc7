/*
 * Sends requests to the go-live HTTP routes and checks the status, the JSON answer and what was
 * left behind. Most tests put a config in place with save(), send requests with call() or
 * remote(), then read the config back with saved(), so a refused request is shown to have changed
 * nothing. Where a route depends on streaming, the test sets the engine's live flag or begins a
 * hub stream directly, with no real stream. The checks within a test build on each other: later
 * requests work on the config that earlier ones saved. Two tests also need the ffmpeg and curl
 * programs on the machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/testing/scoped_env.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/testing/speed_sink.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/testing/peers.hpp"
#include "server/routes/golive/golive_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

using golive::DestinationKind;
using golive::GoLiveConfig;

// These three texts are compared whole with the answer's message, so a changed word in the route's
// text fails the cases that use them.
const std::string kUrlText =
    "url: a whole address like srt://host:port, srtla://host:port, rist://host:port or https://host/whip, without a "
    "user name.";
const std::string kKeyText = "key: the stream key the server gave you, without spaces.";
const std::string kNameText = "name: 1 to 40 characters.";

// Builds the body for adding a destination by pasting the parts in unescaped, so callers pass text
// that is already valid inside a JSON string. Extra members go before the closing brace and must
// bring their own leading comma: create("A", "u", "k", ",\"brand\":null") gives
// {"name":"A","url":"u","key":"k","brand":null}.
std::string create(std::string_view name, std::string_view url, std::string_view key, std::string_view extra = "") {
  return "{\"name\":\"" + std::string(name) + "\",\"url\":\"" + std::string(url) + "\",\"key\":\"" + std::string(key) +
         "\"" + std::string(extra) + "}";
}

TEST_F(GoLiveRoutesTest, AddingADestinationChecksEachMemberWithItsOwnText) {
  // The longest name allowed; the case below adds one letter to make 41.
  const std::string forty(40, 'x');
  struct Case {
    std::string body;
    std::string message;
  };
  // Each body has one fault, except the one that shows which check comes first. The name a\\tb
  // reaches the server as a JSON escape and decodes to a real tab, which is refused. Brands are
  // matched by exact case, so "Instagram" fails. An empty key is wrong for RTMP, while the SRT
  // bodies with an empty key are refused for their address or canvas instead. The ftp case takes
  // its expected text from the parser itself, so the route must pass that text on unchanged.
  const std::vector<Case> cases = {
      {create("A", "rtmp://a.example/live", "k", R"(,"brand":"X")"), "brand: one of x, instagram, facebook, or none."},
      {create("A", "rtmp://a.example/live", "k", R"(,"brand":"Instagram")"),
       "brand: one of x, instagram, facebook, or none."},
      {create(forty + "y", "rtmp://a.example/live", "k"), kNameText},
      {create("   ", "rtmp://a.example/live", "k"), kNameText},
      {create("a\\tb", "rtmp://a.example/live", "k"), kNameText},
      {create("A", "srt://me@host:9000", ""), kUrlText},
      {create("A", "srt://", ""), kUrlText},
      {create("A", "srt://host:9000", "", R"(,"canvas":"vertical")"),
       "canvas: SRT, RIST and WebRTC send the main picture only."},
      {create("A", "srt://me@host:9000", "", R"(,"canvas":"vertical")"), kUrlText},  // the address is judged first
      {create("A", "rtmp://a.example/live", ""), kKeyText},
      {create("A", "rtmp://a.example/live", "two words"), kKeyText},
      {create("A", "ftp://a.example/live", "k"), "url: " + std::string(golive::rtmp_url_error_text(
                                                            golive::parse_rtmp_server_url("ftp://a.example/live").error()))},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", "/golive/destinations", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(code(a), "invalid") << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
    EXPECT_TRUE(a.body["error"]["hint"].is_null());
  }
  // A member the body doesn't know is an error here, unlike in the vertical cut and advanced
  // bodies, which ignore it.
  EXPECT_EQ(call("POST", "/golive/destinations", create("A", "rtmp://a.example/live", "k", R"(,"extra":1)")).status, 400);
  // Nothing was saved before the loop, so the config must still equal the default after all
  // thirteen refusals.
  EXPECT_EQ(saved(), golive::go_live_config_default()) << "no refused destination was saved";
}

// Four destinations are added in turn: a plain RTMP one, an SRT one without a key, one while the
// main picture is live and one while only the vertical picture is. The first two show how the
// input is tidied, the last two that joining mid-stream leaves a destination switched off.
TEST_F(GoLiveRoutesTest, AddedDestinationKeepsItsKeyInTheKeychainOnly) {
  save(GoLiveConfig{});  // no platform destinations: only the servers added here
  // 40 letters of two bytes each are 40 characters.
  std::string name;
  // The name ends up 80 bytes long in UTF-8, so a limit that counted bytes would refuse it.
  for (int i = 0; i < 40; ++i) name += "é";
  // The address loses its trailing slash but keeps the capital A of its host, and the key loses
  // the spaces around it before it is stored.
  const auto rtmp = call("POST", "/golive/destinations", create(name, "rtmp://A.example/live/", " secret-key "));
  ASSERT_EQ(rtmp.status, 201) << rtmp.text;
  const std::string id = rtmp.body["id"].get<std::string>();
  // The id is "c_" followed by twelve more characters, 14 in all.
  EXPECT_TRUE(id.starts_with("c_") && id.size() == 14) << id;
  // Comparing the whole text also fixes the order of the members and shows that a brand or canvas
  // that wasn't given is left out rather than sent as null.
  EXPECT_EQ(rtmp.text, "{\"id\":\"" + id + "\",\"kind\":\"custom\",\"name\":\"" + name +
                           "\",\"url\":\"rtmp://A.example/live\",\"enabled\":true}");
  EXPECT_EQ(stream_key(id), "secret-key");
  EXPECT_EQ(rtmp.text.find("secret"), std::string::npos);

  // SRT needs no key, a null brand counts as none, and the address is trimmed while its capitals
  // stay as typed.
  const auto srt = call("POST", "/golive/destinations", create("B", "  SRT://Host.example:9000  ", "", R"(,"brand":null)"));
  ASSERT_EQ(srt.status, 201) << srt.text;
  EXPECT_EQ(srt.body["url"], "SRT://Host.example:9000");

  engine_->live_flag().set(true);
  const auto live = call("POST", "/golive/destinations",
                         create("C", "rtmp://a.example/live", "k", R"(,"canvas":"vertical","brand":"x")"));
  ASSERT_EQ(live.status, 201) << live.text;
  EXPECT_EQ(live.body["enabled"], false) << "a destination added mid-stream waits for the next stream";
  EXPECT_EQ(live.body["canvas"], "vertical");
  EXPECT_EQ(live.body["brand"], "x");

  // Only the vertical picture streams: that is a live stream to join all the same.
  engine_->live_flag().set(false);
  auto vertical = engine::get_or_create_hub(engine_->golive(), "vertical", true);
  golive::hub_begin_stream(*vertical);
  const auto vertical_only = call("POST", "/golive/destinations", create("D", "rtmp://a.example/live", "k"));
  // The stream is ended before the ASSERT below, because a failed ASSERT leaves the test at once
  // and would leave the hub streaming.
  golive::hub_end_stream(*vertical);
  ASSERT_EQ(vertical_only.status, 201) << vertical_only.text;
  EXPECT_EQ(vertical_only.body["enabled"], false);

  const auto config = saved();
  // Destinations are kept in the order they were added, so index 2 is "C", the one sent with the
  // vertical canvas.
  ASSERT_EQ(config.destinations.size(), 4U);
  EXPECT_EQ(config.destinations[0].id, id);
  EXPECT_EQ(config.destinations[2].canvas, golive::DestinationCanvas::Vertical);
}

// With eight servers of the user's own already saved, one more is refused with 409 and the config
// stays as it was.
TEST_F(GoLiveRoutesTest, AddingANinthServerIsRefusedAndWritesNoKey) {
  GoLiveConfig config;
  config.destinations.push_back(platform("twitch", DestinationKind::Twitch, true));
  // All eight are switched off, which shows that the limit counts saved servers and not just those
  // in use.
  for (int i = 0; i < 8; ++i) config.destinations.push_back(custom("c_00000000000" + std::to_string(i), false));
  save(config);
  const auto a = call("POST", "/golive/destinations", create("A", "rtmp://a.example/live", "k"));
  EXPECT_EQ(a.status, 409);
  EXPECT_EQ(code(a), "conflict");
  EXPECT_EQ(message(a), "You can add up to 8 servers of your own.");
  EXPECT_EQ(saved(), config);
}

// The request carries the complete list, so it sets the order and the switches in one go. The
// refusals come first and must leave the config alone; then the same route is used to reorder, to
// change switches while live, and to switch off the last destination with and without
// confirmation.
TEST_F(GoLiveRoutesTest, NewOrderListsEveryDestinationOnce) {
  GoLiveConfig config;
  config.destinations = {platform("twitch", DestinationKind::Twitch, true), custom("c_1", false)};
  save(config);
  // Longer than the 40 characters of an unknown id that the error message repeats.
  const std::string long_id(50, 'z');
  struct Case {
    std::string body;
    std::string message;
  };
  // The first body leaves out c_1. The other two have the right number of entries, so counting
  // alone wouldn't catch them: one names an unknown id, the other lists twitch twice.
  const std::vector<Case> cases = {
      {R"({"destinations":[{"id":"twitch","enabled":true}]})",
       "destinations: list every destination once, in the new order."},
      {R"({"destinations":[{"id":"twitch","enabled":true},{"id":")" + long_id + R"(","enabled":true}]})",
       "destinations: no destination \"" + std::string(40, 'z') + "\"."},
      {R"({"destinations":[{"id":"twitch","enabled":true},{"id":"twitch","enabled":false}]})",
       "destinations: each destination only once."},
  };
  for (const auto& c : cases) {
    const auto a = call("PUT", "/golive/destinations", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
  }
  EXPECT_EQ(call("PUT", "/golive/destinations", R"({"destinations":[{"id":"twitch","enabled":true,"x":1}]})").status, 400);
  EXPECT_EQ(call("PUT", "/golive/destinations", R"({"confirm_last":true})").status, 400);
  EXPECT_EQ(saved(), config);

  // Moves c_1 to the front and switches it on while twitch goes off. One destination stays
  // enabled, so no confirmation is involved.
  const auto moved =
      call("PUT", "/golive/destinations", R"({"destinations":[{"id":"c_1","enabled":true},{"id":"twitch","enabled":false}]})");
  ASSERT_EQ(moved.status, 200) << moved.text;
  EXPECT_EQ(moved.body["destinations"][0]["id"], "c_1");
  EXPECT_EQ(moved.body["destinations"][1]["enabled"], false);
  // The answer is the whole go-live config, not just the list that was sent.
  EXPECT_TRUE(moved.body.contains("auto_quality"));
  EXPECT_EQ(saved().destinations[0].id, "c_1");

  engine_->live_flag().set(true);
  const auto live =
      call("PUT", "/golive/destinations", R"({"destinations":[{"id":"twitch","enabled":true},{"id":"c_1","enabled":true}]})");
  EXPECT_EQ(live.status, 200) << "nothing on air stands in the way: " << live.text;
  EXPECT_TRUE(saved().destinations[0].enabled);
  // The text is left open after the last entry so that the two requests below differ only in how
  // they close it, with or without confirm_last.
  const std::string none_left = R"({"destinations":[{"id":"c_1","enabled":false},{"id":"twitch","enabled":false})";
  const auto last = call("PUT", "/golive/destinations", none_left + "]}");
  EXPECT_EQ(last.status, 409) << last.text;
  EXPECT_EQ(code(last), "golive_last_destination");
  EXPECT_EQ(message(last), "That's the last destination: nothing will be sent to a platform any more.");
  EXPECT_EQ(last.body["error"]["hint"], "The stream and the recording keep going. Confirm to stop sending.");
  EXPECT_TRUE(saved().destinations[0].enabled) << "a refused change isn't saved";
  const auto confirmed = call("PUT", "/golive/destinations", none_left + R"(],"confirm_last":true})");
  EXPECT_EQ(confirmed.status, 200) << confirmed.text;
  // After the confirmed change index 1 is twitch, which was on until then.
  EXPECT_FALSE(saved().destinations[1].enabled);
}

// A destination can be held in two places, paused and failures. Saving a list must clear both for
// each entry sent as switched off, whether or not its switch changed.
TEST_F(GoLiveRoutesTest, NewOrderForgetsWhatHeldTheDestinationsSwitchedOff) {
  GoLiveConfig config;
  config.destinations = {custom("c_on", true), custom("c_off", false)};
  save(config);
  auto& state = engine_->golive();
  // Both destinations are entered in both maps, so the request below is the only thing that can
  // take them out.
  for (const auto& d : config.destinations) {
    state.paused.update([&](auto& paused) { paused.emplace(d.id, d); });
    state.failures.update([&](auto& failures) { failures.emplace(d.id, golive::DestinationStatus{}); });
  }
  // The list repeats the saved order and switches exactly, so the clearing can't depend on
  // noticing a difference.
  const auto a =
      call("PUT", "/golive/destinations", R"({"destinations":[{"id":"c_on","enabled":true},{"id":"c_off","enabled":false}]})");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_FALSE(state.paused.get().contains("c_off")) << "already off, and forgotten all the same";
  EXPECT_FALSE(state.failures.get().contains("c_off"));
  EXPECT_TRUE(state.failures.get().contains("c_on")) << "a destination that stays on keeps its record";
}

TEST_F(GoLiveRoutesTest, EmptyListSavesWhenNothingIsConfigured) {
  // Without this the four platform destinations of a fresh program would be there, and an empty
  // list would be refused for not naming them.
  save(GoLiveConfig{});
  const auto a = call("PUT", "/golive/destinations", R"({"destinations":[]})");
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_TRUE(a.body["destinations"].empty());
}

// Removes destinations under changing live states, then checks that the settings of others no
// longer point at the one removed. On the main picture c_gone is the only enabled destination and
// on the vertical one c_v is, so each is the last one sending for its own picture.
TEST_F(GoLiveRoutesTest, RemovalTakesEveryMentionOfTheDestination) {
  GoLiveConfig config;
  config.destinations = {platform("youtube", DestinationKind::Youtube, false), custom("c_gone", true),
                         custom("c_b", false), custom("c_v", true)};
  config.destinations[3].canvas = golive::DestinationCanvas::Vertical;
  // c_gone is mentioned in its own per entry, as the backup of two others and as the first to
  // pause. Each mention has to go, or the advanced settings would name a destination that no
  // longer exists.
  config.advanced.per["c_gone"].first_retry_s = 5;
  config.advanced.per["c_b"].backup = "c_gone";
  config.advanced.per["youtube"].backup = "c_gone";
  config.advanced.rules.first_to_pause = "c_gone";
  save(config);
  // The stream key is stored apart from the config, so it is put in place separately; the removal
  // must delete it as well.
  ASSERT_TRUE(engine_->secrets().set(engine::destination_key_entry("c_gone"), "k"));

  // YouTube is switched off here and still can't be removed: the kind of the destination decides,
  // not its switch.
  const auto platform_answer = call("DELETE", "/golive/destinations/youtube");
  EXPECT_EQ(platform_answer.status, 400);
  EXPECT_EQ(message(platform_answer), "Twitch, YouTube and Kick can be switched off, not removed.");
  const auto unknown = call("DELETE", "/golive/destinations/c_none");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(message(unknown), "That destination doesn't exist.");
  EXPECT_EQ(unknown.body["error"]["hint"], "Reload the page; it may have been deleted.");

  // The live flag stands for the main picture. c_v is enabled too, but it takes the vertical one
  // and so doesn't keep c_gone from being the last.
  engine_->live_flag().set(true);
  const auto last = call("DELETE", "/golive/destinations/c_gone");
  EXPECT_EQ(last.status, 409);
  EXPECT_EQ(code(last), "golive_last_destination");
  EXPECT_EQ(message(last), "That's the last destination sending: removing it stops the sending.");
  EXPECT_EQ(last.body["error"]["hint"], "Switch it off first (it asks), then remove it.");
  // Holds after three refusals: a platform, an unknown id and the last destination sending.
  EXPECT_EQ(saved(), config);
  EXPECT_EQ(call("DELETE", "/golive/destinations/c_b").status, 204) << "switched off: it sends nothing";
  engine_->live_flag().set(false);
  auto vertical = engine::get_or_create_hub(engine_->golive(), "vertical", true);
  golive::hub_begin_stream(*vertical);
  EXPECT_EQ(code(call("DELETE", "/golive/destinations/c_v")), "golive_last_destination") << "the vertical picture streams";
  golive::hub_end_stream(*vertical);

  // Nothing is live any more, so the same removal that was refused above now goes through.
  const auto gone = call("DELETE", "/golive/destinations/c_gone");
  EXPECT_EQ(gone.status, 204) << gone.text;
  const auto after = saved();
  // Of the four saved at the start, c_b and c_gone are gone, which leaves youtube and c_v.
  ASSERT_EQ(after.destinations.size(), 2U);
  EXPECT_EQ(after.destinations[1].id, "c_v");
  EXPECT_FALSE(after.advanced.per.contains("c_gone"));
  // at() throws when the entry is missing, so this also shows that youtube keeps its own settings
  // and loses only the backup.
  EXPECT_FALSE(after.advanced.per.at("youtube").backup);
  EXPECT_FALSE(after.advanced.rules.first_to_pause);
  EXPECT_FALSE(stream_key("c_gone"));
  EXPECT_EQ(call("DELETE", "/golive/destinations/c_v").status, 204) << "no key in the keychain is fine";
}

// Runs the same checks over three on/off routes. Each body must hold exactly its one member: an
// extra one or an empty object is refused.
TEST_F(GoLiveRoutesTest, SwitchesSaveTheirMemberAndRefuseOtherMembers) {
  struct Case {
    std::string path;
    std::string member;
    std::string field;
  };
  // The member sent and the config field it sets have different names, so each case lists both.
  const std::vector<Case> cases = {
      {"/golive/protection", "on", "protect"}, {"/golive/aitum", "ok", "aitum_ok"}, {"/golive/auto-quality", "on", "auto_quality"}};
  for (const auto& c : cases) {
    // Sending both values means a route that ignored the body would fail on one of them.
    for (bool value : {false, true}) {
      const auto a = call("PUT", c.path, "{\"" + c.member + "\":" + (value ? "true" : "false") + "}");
      ASSERT_EQ(a.status, 200) << c.path << a.text;
      EXPECT_EQ(a.body[c.field], value) << c.path;
      EXPECT_EQ(json::to_value(saved())[c.field], value) << c.path;
    }
    EXPECT_EQ(call("PUT", c.path, "{\"" + c.member + "\":true,\"x\":1}").status, 400) << c.path;
    EXPECT_EQ(call("PUT", c.path, "{}").status, 400) << c.path;
  }
  // Nothing was saved before the first switch: the four platform destinations of a fresh program stay.
  std::vector<std::string> ids;
  for (const auto& d : saved().destinations) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"twitch", "youtube", "kick", "youtube_vertical"}));
}

// Refused cuts come first and must leave the default in place; then a cut that is accepted, and
// last the choice of the cut as the vertical source.
TEST_F(GoLiveRoutesTest, VerticalCutIsCheckedBeforeItIsSaved) {
  // Both boxes are valid: the camera ends exactly at the right edge (0.7 + 0.3 = 1) and the game
  // at 0.76. In the cases built with cut() only the added member can be at fault.
  constexpr std::string_view boxes = R"("camera":{"x":0.7,"y":0,"w":0.3,"h":0.3},"game":{"x":0.2,"y":0,"w":0.56,"h":1})";
  const auto cut = [&](std::string_view extra) { return "{\"layout\":\"camera_top\"," + std::string(boxes) + std::string(extra) + "}"; };
  // The first game box reaches 0.6 + 0.5 = 1.1 of the width. The share of 61 and the rate of 999
  // are each one step outside their range. A width of 720 alone leaves the height at its default,
  // and that pair isn't one of the two sizes offered.
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {R"({"layout":"half_half","camera":{"x":0,"y":0,"w":0.5,"h":0.5},"game":{"x":0.6,"y":0,"w":0.5,"h":1}})",
       "game: the box goes past the edge of the picture."},
      {R"({"layout":"camera_top","camera":{"x":0,"y":0,"w":0.01,"h":0.5},"game":{"x":0,"y":0,"w":1,"h":1}})",
       "camera: the box must be inside the picture and not tiny."},
      {cut(R"(,"camera_share":61)"), "camera_share: 20 to 60 percent of the height."},
      {cut(R"(,"width":720)"), "size: 1080×1920 or 720×1280."},
      {cut(R"(,"fps":50)"), "fps: 30 or 60."},
      {cut(R"(,"kbps":999)"), "kbps: 1,000 to 12,000."},
  };
  for (const auto& c : cases) {
    const auto a = call("PUT", "/golive/vertical/cut", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
  }
  // This layout shows the camera, so leaving its box out is an error.
  EXPECT_EQ(call("PUT", "/golive/vertical/cut", R"({"layout":"camera_top","game":{"x":0,"y":0,"w":1,"h":1}})").status, 400);
  EXPECT_EQ(saved().cut, golive::CutConfig{});

  // A game-only cut keeps a camera box it never checks; other members are ignored.
  const auto game_only =
      call("PUT", "/golive/vertical/cut",
           R"({"layout":"game_only","camera":{"x":5,"y":5,"w":0,"h":0},"game":{"x":0,"y":0,"w":1,"h":1},"fps":60,"x":1})");
  ASSERT_EQ(game_only.status, 200) << game_only.text;
  EXPECT_EQ(game_only.body["cut"]["fps"], 60);
  // The body gave no rate, so the default is filled in.
  EXPECT_EQ(game_only.body["cut"]["kbps"], 4500);
  EXPECT_EQ(saved().cut.layout, golive::CutLayout::GameOnly);

  // Choosing the cut asks for FFmpeg first. This test sets no data folder, so the change succeeds
  // only where FFmpeg is installed; the next test shows the 422 that comes without both.
  const auto source = call("PUT", "/golive/vertical/source", R"({"source":"cut"})");
  ASSERT_EQ(source.status, 200) << source.text;
  EXPECT_EQ(source.body["vertical_source"], "cut");
  EXPECT_EQ(saved().vertical_source, golive::VerticalSource::Cut);
  EXPECT_EQ(call("PUT", "/golive/vertical/source", R"({"source":"cut","x":1})").status, 400);
  EXPECT_EQ(call("PUT", "/golive/vertical/source", R"({"source":"square"})").status, 400);
}

// A folder for the search path that holds only the curl the calls run.
std::filesystem::path search_path_without_ffmpeg(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // Has to run while the normal search path is in place, since the shell looks curl up there.
  auto curl = run_command("command -v curl").output;
  // Cuts the line break the shell prints: for "/usr/bin/curl\n" the last other character is at 12,
  // so everything from 13 on goes. Empty output gives npos + 1, which is 0, and stays empty.
  curl.erase(curl.find_last_not_of('\n') + 1);
  // Throws if the link already exists, so each call needs a folder of its own.
  std::filesystem::create_symlink(curl, folder / "curl");
  return folder;
}

// Follows the FFmpeg state through its steps: unavailable without a data folder, missing once the
// folder is known, unsupported after a request that can't be met, and ready when the program is
// found again. The vertical source is changed along the way to show which of these stop it.
TEST_F(GoLiveRoutesTest, AskingForFfmpegAnswersWhereItStandsAndTheCutIsSavedWithoutIt) {
  auto ffmpeg_in_view = [&] { return json::value_to_text(call("GET", "/golive").body["cut"]["ffmpeg"]); };
  {
    // Only this test changes the search for FFmpeg; the server's threads are idle between its calls.
    const auto folder = search_path_without_ffmpeg(dir_.path() / "no-ffmpeg");
    // Both settings last until this block closes. The checks after it rely on the ordinary search
    // path being back.
    base::testing::ScopedEnv path("PATH", folder.c_str());
    base::testing::ScopedEnv named("CORVALITH_FFMPEG", nullptr);
    // Before go-live knows its data folder nothing can be asked for, and the cut isn't chosen.
    const auto early = call("POST", "/golive/ffmpeg");
    EXPECT_EQ(early.status, 422) << early.text;
    EXPECT_EQ(early.body["error"]["code"], "unavailable");
    EXPECT_EQ(early.body["error"]["message"], "the data folder isn't known yet");
    // The failed request for FFmpeg returns before the setting is touched, so the source stays
    // Canvas. The change to "canvas" below skips that request and works without a data folder.
    EXPECT_EQ(call("PUT", "/golive/vertical/source", R"({"source":"cut"})").status, 422);
    EXPECT_EQ(saved().vertical_source, golive::VerticalSource::Canvas);
    EXPECT_EQ(call("PUT", "/golive/vertical/source", R"({"source":"canvas"})").status, 200);

    engine_->golive().data_folder.set(dir_.path());
    // Looking at the view starts nothing: the state stays "missing" until the POST below asks for
    // the tool.
    EXPECT_EQ(ffmpeg_in_view(), R"({"state":"missing"})");
    const auto asked = call("POST", "/golive/ffmpeg");
    ASSERT_EQ(asked.status, 200) << asked.text;
    EXPECT_EQ(asked.text, R"({"state":"unsupported"})");
    EXPECT_EQ(ffmpeg_in_view(), R"({"state":"unsupported"})");
    // The cut is saved all the same: the change never waits for the tool, and the pages
    // hear of it from a "golive" frame made after the change.
    auto live = engine_->bus().subscribe_live();
    // The subscription is opened before this change; opened after it, the frame could already have
    // gone out and the loop below would wait in vain.
    const auto cut = call("PUT", "/golive/vertical/source", R"({"source":"cut"})");
    ASSERT_EQ(cut.status, 200) << cut.text;
    EXPECT_EQ(saved().vertical_source, golive::VerticalSource::Cut);
    std::string last_source;
    // Passes over frames of other types and "golive" frames that still show the old source. Each
    // wait is limited to five seconds, so a missing frame fails the test instead of hanging it.
    while (last_source != "cut") {
      auto frame = run(async::with_timeout(live.recv(), std::chrono::seconds(5)));
      // The received text sits inside three layers that can each be empty, checked from the
      // outside in because each one may only be opened once the one around it holds something.
      ASSERT_TRUE(frame && *frame && **frame) << "no \"golive\" frame after the change";
      const auto sent = json::parse_value(***frame);
      ASSERT_TRUE(sent);
      if ((*sent)["type"] == "golive") last_source = (*sent)["data"]["cut"]["source"].template get<std::string>();
    }
  }
  // Installed since: ready, whatever the last request left.
  EXPECT_EQ(call("POST", "/golive/ffmpeg").text, R"({"state":"ready"})");
  EXPECT_EQ(ffmpeg_in_view(), R"({"state":"ready"})");
}

// The body is the complete set of advanced settings. What it leaves out returns to the default,
// even inside the entry of a destination it does name.
TEST_F(GoLiveRoutesTest, AdvancedSettingsReplaceTheWholeSavedSet) {
  GoLiveConfig config;
  config.destinations = {platform("twitch", DestinationKind::Twitch, true), custom("c_1", true)};
  // 30 and 4 differ from the defaults of 20 and 1, so the reset further down can be seen.
  config.advanced.keep_free_pct = 30;
  config.advanced.per["twitch"].first_retry_s = 4;
  save(config);
  // The message names the member by its full path, including the destination's id, as in
  // per.c_1.server.
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {R"({"rules":{"slow_pct":40}})", "rules.slow_pct: 50 to 95 percent."},
      {R"({"rules":{"first_to_pause":"nobody"}})", "rules.first_to_pause: no such destination."},
      {R"({"keep_free_pct":51})", "keep_free_pct: 0 to 50 percent."},
      {R"({"port":80})", "port: 1024 to 65535."},
      {R"({"bind":"  "})", "bind: a connection's name or address (up to 64 characters), or none."},
      {R"({"per":{"c_1":{"server":"rtmp://b/live"}}})", "per.c_1.server: a server of your own already has its address."},
      {R"({"per":{"twitch":{"backup":"twitch"}}})", "per.twitch.backup: a destination can't back itself up."},
  };
  for (const auto& c : cases) {
    const auto a = call("PUT", "/golive/advanced", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
  }
  EXPECT_EQ(call("PUT", "/golive/advanced", R"({"port":70000})").status, 400) << "out of its integer range";
  EXPECT_EQ(saved(), config);

  // The unknown member "other" is ignored. Twitch's entry names only a backup, so its
  // first_retry_s falls from 4 to 1.
  const auto a = call("PUT", "/golive/advanced", R"({"port":1936,"per":{"twitch":{"backup":"c_1"}},"other":1})");
  ASSERT_EQ(a.status, 200) << a.text;
  const auto after = saved();
  EXPECT_EQ(after.advanced.port, 1936);
  EXPECT_EQ(after.advanced.keep_free_pct, 20) << "a member left out takes its default";
  EXPECT_EQ(after.advanced.per.at("twitch").first_retry_s, 1U);
  EXPECT_EQ(after.advanced.per.at("twitch").backup, "c_1");

  // Streaming from OBS, no encode group of ours is live to change: the switch is saved.
  engine_->live_flag().set(true);
  const auto live = call("PUT", "/golive/advanced", R"({"ignore_service_limits":true})");
  EXPECT_EQ(live.status, 200) << live.text;
  EXPECT_TRUE(saved().advanced.ignore_service_limits);
}

// Switching it on needs both the Twitch kind and the main canvas. Kick fails the first condition
// and twitch_v the second.
TEST_F(GoLiveRoutesTest, EnhancedBroadcastingIsForTwitchsMainPictureOnly) {
  GoLiveConfig config;
  config.destinations = {platform("twitch", DestinationKind::Twitch, true), platform("kick", DestinationKind::Kick, true),
                         platform("twitch_v", DestinationKind::Twitch, true)};
  config.destinations[2].canvas = golive::DestinationCanvas::Vertical;
  save(config);
  for (const char* id : {"kick", "twitch_v"}) {
    const auto a = call("PUT", std::string("/golive/destinations/") + id + "/enhanced", R"({"on":true})");
    EXPECT_EQ(a.status, 400) << id;
    EXPECT_EQ(message(a), "enhanced: Twitch's main picture only.") << id;
  }
  EXPECT_EQ(call("PUT", "/golive/destinations/kick/enhanced", R"({"on":false})").status, 200) << "off is always fine";
  EXPECT_EQ(call("PUT", "/golive/destinations/none/enhanced", R"({"on":true})").status, 404);
  const auto on = call("PUT", "/golive/destinations/twitch/enhanced", R"({"on":true})");
  ASSERT_EQ(on.status, 200) << on.text;
  EXPECT_EQ(on.body["destinations"][0]["enhanced"], true);
  EXPECT_TRUE(saved().destinations[0].enhanced);
}

// Checks the limits of the body first, then tests that can't succeed, then real connections to an
// ffmpeg process acting as the RTMP server. A test that ran and failed still answers 200; its
// outcome is in "ok".
TEST_F(GoLiveRoutesTest, TestsReachALocalRtmpReceiver) {
  // 2049 and 513 characters are each one over the limit. The first element is spelled out as
  // std::string because all elements must have the same type for the list's type to be deduced.
  const auto bad = {std::string(R"({"url":"   "})"),
                    R"({"url":")" + std::string(2049, 'a') + R"("})",
                    R"({"url":"rtmp://a/b","key":")" + std::string(513, 'k') + R"("})"};
  for (const auto& body : bad) {
    const auto a = call("POST", "/golive/test", body);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(message(a), "url: an address up to 2048 letters; key: up to 512.");
  }
  EXPECT_EQ(call("POST", "/golive/test", R"({"key":"k"})").status, 400);
  EXPECT_EQ(call("POST", "/golive/destinations/c_none/test").status, 404);
  // A platform is tested at the ingest its account names: without the account, the answer says so.
  save(GoLiveConfig{{platform("twitch", golive::DestinationKind::Twitch, true)}});
  const auto unlinked = call("POST", "/golive/destinations/twitch/test");
  EXPECT_EQ(unlinked.status, 200) << unlinked.text;
  EXPECT_EQ(unlinked.body["ok"], false);
  EXPECT_EQ(unlinked.body["message"], "Connect Twitch in Settings, Accounts first.");

  // Nothing listens on this port, so the connection fails and the answer carries no rtt_ms at all.
  const auto closed = golive::testing::free_port();
  const auto refused = call("POST", "/golive/test", R"({"url":"rtmp://127.0.0.1:)" + std::to_string(closed) + R"(/live"})");
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(refused.body["ok"], false);
  EXPECT_FALSE(refused.body.contains("rtt_ms"));

  // The first round sends address and key in the body. The second saves a destination and tests it
  // by id, so the key has to come from where it was stored.
  for (const bool saved_one : {false, true}) {
    const auto port = golive::testing::free_port();
    const std::string server = "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
    // Each round starts its own receiver on its own port, and what it receives is thrown away.
    golive::testing::Peer ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-listen", "1", "-i", server + "/key1",
                                  "-f", "null", "-"});
    // The process needs a moment to open its port; a request sent before that would be refused and
    // look like a failed test.
    ASSERT_TRUE(golive::testing::wait_for_listen_socket(port));
    Answer a;
    if (saved_one) {
      const auto added = call("POST", "/golive/destinations", create("Local", server, "key1"));
      ASSERT_EQ(added.status, 201) << added.text;
      a = call("POST", "/golive/destinations/" + added.body["id"].get<std::string>() + "/test");
    } else {
      a = call("POST", "/golive/test", R"({"url":")" + server + R"(","key":"key1"})");
    }
    EXPECT_EQ(a.status, 200) << a.text;
    EXPECT_EQ(a.body["ok"], true) << a.text;
    EXPECT_TRUE(a.body["rtt_ms"].is_number()) << a.text;
    // The key was used for the connection but must not come back in the answer.
    EXPECT_EQ(a.text.find("key1"), std::string::npos);
  }
}

TEST_F(GoLiveRoutesTest, ResumeBringsBackWhatIsHeldAndRefusesTheRest) {
  save(GoLiveConfig{{custom("c_1", true), custom("c_2", true)}});
  // c_1 exists but isn't held and "nobody" doesn't exist; both get the same 422, so this route has
  // no separate answer for an unknown id.
  for (const std::string id : {"c_1", "nobody"}) {
    const auto a = call("POST", "/golive/resume/" + id);
    EXPECT_EQ(a.status, 422) << id << " " << a.text;
    EXPECT_EQ(code(a), "golive_not_paused") << id;
    EXPECT_EQ(message(a), "That platform isn't paused.") << id;
    EXPECT_EQ(a.body["error"]["hint"], "Nothing to resume.") << id;
  }

  auto& state = engine_->golive();
  // Each destination is held in only one of the two maps, which shows that either is enough for a
  // resume to succeed.
  state.paused.update([](auto& paused) { paused["c_1"] = custom("c_1", true); });
  state.failures.update([](auto& failures) { failures["c_2"] = golive::DestinationStatus{}; });
  EXPECT_EQ(call("POST", "/golive/resume/c_1").status, 204);
  EXPECT_FALSE(state.paused.get().contains("c_1"));
  EXPECT_EQ(call("POST", "/golive/resume/c_2").status, 204);
  EXPECT_FALSE(state.failures.get().contains("c_2"));
  EXPECT_EQ(call("POST", "/golive/resume/c_2").status, 422) << "a second resume finds nothing held";
}

// Sends the upload measurement to a local sink, so the test can hold a check open and see when it
// has begun.
class GoLiveUploadRoutesTest : public GoLiveRoutesTest {
 protected:
  // The address has to be in env_ before the base SetUp runs, so the order of these two lines
  // matters.
  void SetUp() override {
    env_.upload_test = sink_.base();
    GoLiveRoutesTest::SetUp();
  }
  // Built together with the fixture, so its address exists by the time SetUp reads it, and it is
  // still there during TearDown.
  engine::testing::SpeedSink sink_{200};
};

// Holds one check open on a second thread, sends another that must be refused with 429, then lets
// the first finish and looks at its result.
TEST_F(GoLiveUploadRoutesTest, OneUploadCheckAtATimeAnswersItsMeasurement) {
  save(GoLiveConfig{{custom("c_1", true, "srt://127.0.0.1:9000")}});
  // Set before the thread starts, so the first check can't finish before the second is sent.
  sink_.hold = true;
  Answer first;
  // The thread writes "first", which may only be read after join(). Until then the checks are
  // EXPECT, not ASSERT: leaving the test with the thread unjoined would end the whole program.
  std::thread running([&] { first = call("POST", "/golive/upload-check"); });
  // Waits up to ten seconds for the sink to receive data. Without this the second request might
  // arrive first and become the one that runs.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       sink_.posts.load() == 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto second = call("POST", "/golive/upload-check");
  EXPECT_EQ(second.status, 429) << second.text;
  EXPECT_EQ(code(second), "rate_limited");
  EXPECT_EQ(message(second), "An upload check or OBS change is already running.");
  // Must come before join(), which would otherwise wait for a check that is still being held.
  sink_.hold = false;
  running.join();
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body["measured_by"], "cloudflare");
  // One row for the one destination saved, showing its host and port without the scheme.
  ASSERT_EQ(first.body["rows"].size(), 1U);
  EXPECT_EQ(first.body["rows"][0]["server"], "127.0.0.1:9000");
  const auto verdicts =
      testing::check_bodies(testing::served_openapi(base_, session()), {{"UploadMeasurement", first.text}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");
}

// Covers two separate limits: which scope an API key has, and whether the request comes from this
// computer. A go-live key may flip a switch but not add a destination, and a remote caller may do
// neither adding nor removing but can still change the protection switch.
TEST_F(GoLiveRoutesTest, ScopesAndThisComputerRulesHold) {
  const std::string chat_key = api_key({core::ApiKeyScope::Chat});
  EXPECT_EQ(call("PUT", "/golive/aitum", R"({"ok":true})", chat_key).status, 403);
  const std::string golive_key = api_key({core::ApiKeyScope::GoLive});
  EXPECT_EQ(call("PUT", "/golive/aitum", R"({"ok":true})", golive_key).status, 200);
  EXPECT_EQ(call("POST", "/golive/destinations", create("A", "rtmp://a.example/live", "k"), golive_key).status, 403)
      << "a stream key is typed on this computer only";

  save(GoLiveConfig{{custom("c_1", false)}});
  EXPECT_EQ(remote("DELETE", "/golive/destinations/c_1").status, 403);
  EXPECT_EQ(remote("POST", "/golive/destinations", create("A", "rtmp://a.example/live", "k")).status, 403);
  // The one destination is still there and no second was added, so both remote requests were
  // stopped before they changed anything.
  EXPECT_EQ(saved().destinations.size(), 1U);
  EXPECT_EQ(remote("PUT", "/golive/protection", R"({"on":false})").status, 200);
}

// Before startup there is no ingest: its route answers 422 and the view shows null. After startup
// both give the same server address, and destinations added from then on show up in the view.
TEST_F(GoLiveRoutesTest, ViewAndIngestFollowTheRunningProgram) {
  const auto off = call("GET", "/golive/ingest");
  EXPECT_EQ(off.status, 422);
  EXPECT_EQ(off.body["error"]["code"], "golive_off");
  EXPECT_EQ(call("GET", "/golive").body["ingest"], nullptr);

  run(engine::golive_startup(engine_, 0));
  const auto first = call("GET", "/golive/ingest");
  ASSERT_EQ(first.status, 200) << first.text;
  const std::string server = first.body["server"].get<std::string>();
  const std::string key = first.body["key"].get<std::string>();
  EXPECT_TRUE(server.starts_with("rtmp://127.0.0.1:") && server.ends_with("/live")) << server;
  // The key is "qx_" followed by 36 characters, 39 in all. The vertical key is the same text with
  // a "v" at its end.
  EXPECT_TRUE(key.starts_with("qx_") && key.size() == 39u) << key;
  EXPECT_EQ(first.body["vertical_key"], key + "v");
  EXPECT_EQ(call("GET", "/golive/ingest").body["key"], key) << "made once, then kept";
  EXPECT_EQ(remote("GET", "/golive/ingest").status, 403) << "the keys are this computer's secret";

  // A server added while the program runs is in the running state at once.
  const auto added = call("POST", "/golive/destinations", create("Mine", "rtmp://a.example/live", "k"));
  ASSERT_EQ(added.status, 201) << added.text;
  const auto id = added.body["id"];
  const auto view = call("GET", "/golive");
  ASSERT_EQ(view.status, 200);
  EXPECT_EQ(view.body["ingest"], server);
  const auto& rows = view.body["destinations"];
  // Exactly one row may match, so the new server is neither missing nor listed twice. It is
  // enabled because no stream is running.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r["id"] == id && r["enabled"] == true; }),
            1) << view.text;
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()),
                                              {{"GoLiveIngest", first.text}, {"GoLiveView", view.text}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");
  EXPECT_EQ(engine::golive_shutdown(*engine_, std::chrono::seconds(5)), 0u);
}

// Collects pairs of a schema name and a JSON text, both bodies sent and answers received, and
// checks them together against the OpenAPI document the server itself serves.
TEST_F(GoLiveRoutesTest, RepliesMatchTheirSchemas) {
  save(GoLiveConfig{});  // the order below lists the one server added
  std::vector<std::pair<std::string, std::string>> cases;
  const std::string body = create("A", "rtmp://a.example/live", "k", R"(,"brand":"facebook")");
  cases.push_back({"GoLiveDestinationCreate", body});
  const auto added = call("POST", "/golive/destinations", body);
  cases.push_back({"DestinationConfig", added.text});
  // The order must name every destination, so it uses the id from the answer above.
  const std::string order = R"({"destinations":[{"id":")" + added.body["id"].get<std::string>() + R"(","enabled":false}]})";
  cases.push_back({"GoLiveOrderRequest", order});
  cases.push_back({"GoLiveConfig", call("PUT", "/golive/destinations", order).text});
  cases.push_back({"GoLiveConfig", call("PUT", "/golive/protection", R"({"on":true})").text});
  // The outcome doesn't matter here: a failed test must fit the ReachResult schema just as a
  // successful one does.
  const std::string test = R"({"url":"rtmp://127.0.0.1:1/live"})";
  cases.push_back({"GoLiveTestRequest", test});
  cases.push_back({"ReachResult", call("POST", "/golive/test", test).text});
  cases.push_back({"NetworkInterfaceList", call("GET", "/golive/networks").text});
  // Without a data folder and with no FFmpeg installed, the next request would answer with an
  // error body, which isn't an FfmpegState.
  engine_->golive().data_folder.set(dir_.path());
  cases.push_back({"FfmpegState", call("POST", "/golive/ffmpeg").text});
  cases.push_back({"GoLiveView", call("GET", "/golive").text});
  const std::string cut = R"({"layout":"half_half","camera":{"x":0,"y":0,"w":1,"h":0.5},"game":{"x":0,"y":0.5,"w":1,"h":0.5}})";
  cases.push_back({"CutConfig", cut});
  cases.push_back({"GoLiveConfig", call("PUT", "/golive/vertical/cut", cut).text});
  cases.push_back({"GoLiveVerticalSourceRequest", R"({"source":"canvas"})"});
  const std::string advanced = R"({"rules":{"slow_pct":80},"bind":"eth0"})";
  cases.push_back({"GoLiveAdvanced", advanced});
  cases.push_back({"GoLiveConfig", call("PUT", "/golive/advanced", advanced).text});
  // An id that doesn't exist gives an error answer, which brings the error format into the check
  // as well.
  cases.push_back({"ApiError", call("DELETE", "/golive/destinations/none").text});
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()), cases);
  // Verdicts are matched to cases by index, so a failure can print the schema name and the text it
  // was checked against.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << cases[i].first << " " << cases[i].second;
}

}  // namespace
}  // namespace corvalith::server
