/*
 * Sends requests through the fixture's call() to a scripted Studio host and checks both ends: the
 * reply's status and text, and what the host was asked to do. script() sets what the host answers
 * or refuses, seen() gives the commands it got, and asked() gives the direct calls that aren't
 * commands. The script and the records last from one request to the next within a test, so a case
 * that compares the whole record clears it first.
 */
#include "server/routes/studio/engine/studio_command_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

namespace cmd = studio::command;

// The number the host's record shows for an ungroup command; the two signed-id cases below expect
// it.
constexpr std::size_t index_of_ungroup = 81;

// Covers the good path of the command routes in two steps: the table checks replies and which
// commands ran, and the calls after it look inside the last command for the values it carried.
TEST_F(StudioRoutesTest, EachRouteRunsItsCommandsAndAnswersTheStudiosValue) {
  struct Case {
    std::string method, path, body;
    json::Value studio_says;
    int status;
    std::string answer;
    std::vector<std::size_t> commands;  // in the order run
  };
  const json::Value tbar{{"active", false}, {"at", 0}};
  // Built with hide_notifications first, while the expected text starts with hide_apps: the
  // reply's keys come out in alphabetical order, whatever order they were added in.
  const json::Value privacy{{"hide_notifications", true}, {"hide_apps", json::Value::array()}, {"supported", true}};
  // The settings cases list two numbers, the store and then the read. Item ids may carry either
  // sign, so both -7 and +7 pass. A null from the Studio becomes the text "null" with 201 but no
  // text at all with 204.
  const Case cases[] = {
      {"PUT", "/studio/engine/studio-mode/tbar", R"({"at":0.7,"release":true})", tbar, 200, R"({"active":false,"at":0})", {90}},
      {"PUT", "/studio/engine/privacy", "{}", privacy, 200, R"({"hide_apps":[],"hide_notifications":true,"supported":true})", {40, 39}},
      {"PUT", "/studio/engine/audio-care", R"({"loudness_lufs":-14})", json::Value{{"ducking", nullptr}, {"loudness_lufs", -14}}, 200,
       R"({"ducking":null,"loudness_lufs":-14})", {38, 37}},
      {"GET", "/studio/engine/scenes/Main%20Scene/items", "", json::Value::array(), 200, "[]", {18}},
      {"GET", "/studio/engine/sources/Mic/filters", "", json::Value::array(), 200, "[]", {41}},
      {"POST", "/studio/engine/scenes", R"({"name":"New"})", nullptr, 201, "null", {1}},
      {"POST", "/studio/engine/scenes/Main/items/-7/ungroup", "", nullptr, 204, "", {index_of_ungroup}},
      {"POST", "/studio/engine/scenes/Main/items/+7/ungroup", "", nullptr, 204, "", {index_of_ungroup}},
      {"PUT", "/studio/engine/top-layer", R"({"scene":null})", nullptr, 204, "", {9}},
      {"PUT", "/studio/engine/top-layer", R"({"scene":"Overlay"})", nullptr, 204, "", {9}},
  };
  for (const auto& c : cases) {
    // Clearing the record keeps the earlier cases' commands out of the comparison below.
    host_->script([&](StudioScript& s) { s.commands.clear(); s.answer = c.studio_says; });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << a.text;
    EXPECT_EQ(a.text, c.answer) << c.path;
    // The whole list is compared, so an extra command, a missing one or a swapped order fails. For
    // privacy, {39, 40} would mean the settings were read before they were stored.
    EXPECT_EQ(host_->seen().commands, c.commands) << c.path;
  }
  // What the commands carried.
  (void)call("GET", "/studio/engine/scenes/Main%20Scene/items");
  // std::get throws if the last command is of another type, so this checks the type as well as the
  // decoded name.
  EXPECT_EQ(std::get<cmd::ListSceneItems>(*host_->seen().last).scene, "Main Scene");
  (void)call("POST", "/studio/engine/scenes/Main/items/-7/ungroup");
  // The minus sign has to survive the trip from path text to number.
  EXPECT_EQ(std::get<cmd::Ungroup>(*host_->seen().last).item, -7);
  (void)call("PUT", "/studio/engine/top-layer", "{}");
  // An empty object counts as no scene, the same as the explicit null in the table.
  EXPECT_FALSE(std::get<cmd::SetTopLayer>(*host_->seen().last).source.has_value());
  (void)call("POST", "/studio/engine/scenes", R"({"name":"Tall","vertical":true})");
  EXPECT_TRUE(std::get<cmd::AddScene>(*host_->seen().last).vertical);
}

// These routes go to the host directly, so the proof is in asked() and not in the command record.
TEST_F(StudioRoutesTest, SourceKindRoutesAskTheHostWithTheCheckedId) {
  // 4294967295 is 2^32 - 1, too large for a signed 32-bit number. The reply must still show it
  // whole and positive.
  host_->script([&](StudioScript& s) { s.answer = json::Value{{"color", 4294967295LL}}; });
  const auto a = call("GET", "/studio/engine/kinds/color_source/defaults");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.text, R"({"color":4294967295})");
  EXPECT_EQ(call("GET", "/studio/engine/kinds/ffmpeg_source/options").status, 200);
  // One entry per request, in the order sent, each with its id unchanged.
  EXPECT_EQ(host_->asked(), (std::vector<std::string>{"kind_defaults color_source", "kind_options ffmpeg_source"}));
}

// Pairs each bad request with the message it must get. Every one answers 400 with the code
// "invalid" and a null hint, and the host must have nothing on record at the end. The limits are
// then tried from the accepted side.
TEST_F(StudioRoutesTest, BadInputIsRefusedBeforeTheStudioIsAsked) {
  const std::string name_rule = "name: 1 to 100 letters on one line.";
  const std::string kind_rule = "kind: an OBS source or filter id, like color_source.";
  const std::string misfit = "A field is missing or wrong: ";
  struct Case {
    std::string method, path, body;
    std::string message;  // exact, or the beginning when it ends with ": "
  };
  // The long audio-care body is 6 + 7993 + 2 = 8001 bytes, one more than the 8000 accepted further
  // down. The 101-letter source name is likewise one over the limit of 100.
  const Case cases[] = {
      {"PUT", "/studio/engine/studio-mode/tbar", R"({"at":1.5})", "at: 0 to 1."},
      {"PUT", "/studio/engine/studio-mode/tbar", R"({"at":-0.01})", "at: 0 to 1."},
      {"PUT", "/studio/engine/studio-mode/tbar", R"({"release":true})", misfit},
      {"PUT", "/studio/engine/privacy", "[]", "privacy: { hide_notifications, hide_apps }."},
      {"PUT", "/studio/engine/privacy", "{", "The request isn't valid JSON."},
      {"PUT", "/studio/engine/audio-care", R"({"k":")" + std::string(7993, 'x') + "\"}", "care: { ducking, loudness_lufs }."},
      {"PUT", "/studio/engine/audio-care", "3", "care: { ducking, loudness_lufs }."},
      {"GET", "/studio/engine/scenes/%20Main/items", "", name_rule},
      {"GET", "/studio/engine/sources/" + std::string(101, 'm') + "/filters", "", name_rule},
      {"POST", "/studio/engine/scenes", R"({"name":""})", name_rule},
      {"POST", "/studio/engine/scenes", R"({"name":"a\tb"})", name_rule},
      {"POST", "/studio/engine/scenes", R"({"vertical":true})", misfit},
      {"POST", "/studio/engine/scenes/Main%0A/items/3/ungroup", "", name_rule},
      {"PUT", "/studio/engine/top-layer", R"({"scene":" Top"})", name_rule},
      {"GET", "/studio/engine/kinds/color%20source/options", "", kind_rule},
      {"GET", "/studio/engine/kinds/a%2Fb/defaults", "", kind_rule},
      {"GET", "/studio/engine/kinds/" + std::string(129, 'k') + "/defaults", "", kind_rule},
  };
  for (const auto& c : cases) {
    const auto a = call(c.method, c.path, c.body);
    // The body is cut to 40 characters so that a failure doesn't print all 8001 bytes.
    EXPECT_EQ(a.status, 400) << c.path << " " << c.body.substr(0, 40);
    EXPECT_EQ(code(a), "invalid") << c.path;
    // The misfit text is followed by details of the field at fault, so only its beginning is
    // compared.
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(message(a).starts_with(c.message)) << message(a);
    } else {
      EXPECT_EQ(message(a), c.message) << c.path << " " << c.body.substr(0, 40);
    }
    EXPECT_TRUE(a.body["error"]["hint"].is_null());
  }
  // Nothing was cleared during the loop, so these two checks speak for all the cases at once.
  EXPECT_TRUE(host_->seen().commands.empty());
  EXPECT_TRUE(host_->asked().empty());

  // 8000 bytes of compact text still pass, and a name of 100 letters.
  EXPECT_EQ(call("PUT", "/studio/engine/audio-care", R"({"k":")" + std::string(7992, 'x') + "\"}").status, 200);
  EXPECT_EQ(call("POST", "/studio/engine/scenes", R"({"name":")" + std::string(100, 'n') + "\"}").status, 201);

  // An item id that isn't a whole number: the path's plain-text refusal.
  for (const std::string id : {"12x", "1.5", "", "+-3", "99999999999999999999"}) {
    const auto a = call("POST", "/studio/engine/scenes/Main/items/" + id + "/ungroup");
    // An empty id makes the path "items//ungroup", which matches no route. That's a 404 and not a
    // refused number.
    if (id.empty()) {
      EXPECT_EQ(a.status, 404);
      continue;
    }
    EXPECT_EQ(a.status, 400) << id;
    // The refusal repeats the id as it was sent. "+-3" fails for its second sign, and the twenty
    // nines because they exceed the largest 64-bit signed number, 9223372036854775807.
    EXPECT_EQ(a.text, "Invalid URL: Cannot parse `" + id + "` to a `i64`") << id;
  }
}

// Scripts the Studio to refuse in its own words and checks the error record made from them.
TEST_F(StudioRoutesTest, StudioFailuresBecomeTheirErrorRecords) {
  struct Case {
    std::string says;
    int status;
    std::string code, message;
  };
  // A bare "something odd happened" gains a capital letter and a full stop, while text that's
  // already a sentence stays as it is. The kOperationNotHere text is recognised and gets a code of
  // its own.
  const Case cases[] = {
      {"Studio Mode is off.", 422, "studio_failed", "Studio Mode is off."},
      {"something odd happened", 422, "studio_failed", "Something odd happened."},
      {"The window is busy: it didn't get to this in 15 s. Try again, or restart Corvalith if it stays stuck.", 422,
       "studio_failed", "The window is busy: it didn't get to this in 15 s. Try again, or restart Corvalith if it stays stuck."},
      {std::string(studio::kOperationNotHere), 422, "studio_not_supported", std::string(studio::kOperationNotHere)},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& s) { s.refuse = c.says; });
    const auto a = call("PUT", "/studio/engine/studio-mode/tbar", R"({"at":0.3})");
    EXPECT_EQ(a.status, c.status) << c.says;
    EXPECT_EQ(code(a), c.code) << c.says;
    EXPECT_EQ(message(a), c.message);
  }
  host_->script([&](StudioScript& s) { s.refuse = "Studio Mode is off."; });
  EXPECT_EQ(call("PUT", "/studio/engine/studio-mode/tbar", R"({"at":0.3})").body["error"]["hint"], "Check the settings and try again.");

  // A store that fails is never read back.
  host_->script([&](StudioScript& s) { s.commands.clear(); s.refuse = "hide_apps: 32 apps at most."; });
  const auto a = call("PUT", "/studio/engine/privacy", R"({"hide_apps":[]})");
  EXPECT_EQ(a.status, 422);
  // The capital letter is applied even when the text opens with a field name, so hide_apps turns
  // into Hide_apps.
  EXPECT_EQ(message(a), "Hide_apps: 32 apps at most.");
  // Only the store, 40, was run; the read, 39, must not follow a refusal.
  EXPECT_EQ(host_->seen().commands, (std::vector<std::size_t>{40}));
}

// Takes the Studio away and expects the same error from the command routes and from the kind
// route, though they reach the host by different ways.
TEST_F(StudioRoutesTest, WithoutTheDesktopTheRoutesSayWhereTheStudioRuns) {
  without_studio();
  for (const auto& [method, path, body] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"PUT", "/studio/engine/studio-mode/tbar", R"({"at":0})"},
           {"GET", "/studio/engine/scenes/Main/items", ""},
           {"POST", "/studio/engine/scenes/Main/items/1/ungroup", ""},
           {"GET", "/studio/engine/kinds/color_source/options", ""}}) {
    const auto a = call(method, path, body);
    EXPECT_EQ(a.status, 422) << path;
    EXPECT_EQ(code(a), "studio_unavailable");
    EXPECT_EQ(message(a), "The Studio runs in the Corvalith app on your computer. Open Corvalith there.");
    EXPECT_EQ(a.body["error"]["hint"], "The Studio needs the desktop app; this is the server or a browser.");
  }
  // Its own input error still comes first.
  EXPECT_EQ(message(call("POST", "/studio/engine/scenes", R"({"name":" x"})")), "name: 1 to 100 letters on one line.");
}

// Reads and writes alike need the Studio scope: without it the answer is 403 and no command runs.
TEST_F(StudioRoutesTest, AKeyWithoutStudioControlIsRefused) {
  const std::string key = key_without_studio();
  for (const auto& [method, path, body] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"PUT", "/studio/engine/studio-mode/tbar", R"({"at":0})"},
           {"PUT", "/studio/engine/privacy", "{}"},
           {"GET", "/studio/engine/sources/Mic/filters", ""},
           {"GET", "/studio/engine/kinds/color_source/defaults", ""}}) {
    const auto a = call(method, path, body, key);
    EXPECT_EQ(a.status, 403) << path << " " << a.text;
  }
  EXPECT_TRUE(host_->seen().commands.empty());
  // The counterpart: a key holding just StudioControl gets through, so the refusals above come
  // from the missing scope.
  EXPECT_EQ(call("PUT", "/studio/engine/studio-mode/tbar", R"({"at":0})", api_key({core::ApiKeyScope::StudioControl})).status, 200);
}

}  // namespace
}  // namespace corvalith::server
