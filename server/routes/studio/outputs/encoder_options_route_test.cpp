// The encoder options route over the real server: its own two checks first, then
// the Studio's answer as it gave it.
#include "server/routes/studio/outputs/encoder_options_route.hpp"

#include <gtest/gtest.h>

#include <string>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

std::string options_of(const std::string& id) { return "/studio/engine/encoders/" + id + "/options"; }

// Builds a body with exactly count settings. The names are numbered so that each stays a separate
// member: a count of 2 gives {"settings":{"o0":"v","o1":"v"}}.
std::string settings_body(int count) {
  std::string body = R"({"settings":{)";
  for (int i = 0; i < count; ++i) body += (i ? "," : "") + std::string("\"o") + std::to_string(i) + "\":\"v\"";
  return body + "}}";
}

// Runs the route against a Studio held as plain state. The Studio counts as stopped until
// open_studio gives it a stage, here one empty scene, so a test chooses which side of that line it
// starts on.
class EncoderOptionsRouteTest : public testing::StateStudioRoutesTest {
 protected:
  void open_studio() {
    studio_->with_state([](studio::StudioState& s) {
      s.stage = studio::testing::stage_of(R"({"current_scene":"A","scene_order":[{"name":"A"}],
        "sources":[{"id":"scene","versioned_id":"scene","name":"A","settings":{"items":[]}}]})");
    });
  }
};

TEST_F(EncoderOptionsRouteTest, TheIdAndTheCountAreCheckedBeforeTheStudio) {
  open_studio();
  const std::string id_rule = "id: an encoder id from the Studio's list.";
  const std::string count_rule = "settings: up to 64 of the encoder's options.";
  struct Case {
    std::string id, body;
    int status;
    std::string message;  // its start, for the body reader's own
  };
  // The pairs sit on both sides of each limit: ids of 128 and 129 characters, bodies of 64 and 65
  // settings. The id of 128 letters names no real encoder and still answers 200, since the route
  // checks only how an id is written. The array in the last row is refused by the body reader.
  const Case cases[] = {
      {std::string(128, 'a'), "{}", 200, ""},
      {std::string(129, 'a'), "{}", 400, id_rule},
      {"obs%20x264", "{}", 400, id_rule},
      {"x264_%C3%A9", "{}", 400, id_rule},
      {"obs_x264", settings_body(64), 200, ""},
      {"obs_x264", settings_body(65), 400, count_rule},
      // Both wrong: the id answers.
      {"obs%20x264", settings_body(65), 400, id_rule},
      {"obs_x264", R"({"settings":["preset"]})", 400, "A field is missing or wrong: "},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", options_of(c.id), c.body);
    EXPECT_EQ(a.status, c.status) << c.id << " " << a.text;
    // An accepted row has no error object, so message and hint are compared for refusals only.
    if (c.status != 200) {
      EXPECT_TRUE(message(a).starts_with(c.message)) << c.id << " -> " << a.text;
      EXPECT_TRUE(a.body["error"]["hint"].is_null()) << c.id;
    }
  }
}

TEST_F(EncoderOptionsRouteTest, X264TakesItsPresetAndTuneAndTheValuesComeBackAsSent) {
  // Sent before open_studio: the id and body are fine, so the request gets as far as the Studio
  // and is refused there.
  const auto stopped = call("POST", options_of("obs_x264"), "{}");
  EXPECT_EQ(stopped.status, 409) << stopped.text;
  EXPECT_EQ(message(stopped), "Start the Studio first.");

  open_studio();
  // The id in capitals finds the same encoder, and an option the encoder doesn't have is no error.
  const auto x264 = call("POST", options_of("OBS_X264"), R"({"settings":{"preset":"fast","not_an_option":"x"}})");
  ASSERT_EQ(x264.status, 200) << x264.text;
  ASSERT_EQ(x264.body["options"].size(), 2u);
  const auto& preset = x264.body["options"][0];
  EXPECT_EQ(preset["key"], "preset");
  EXPECT_EQ(preset["label"], "Preset");
  // The default stays veryfast although the request chose fast: the options describe the encoder,
  // and the choice shows only under values.
  EXPECT_EQ(preset["default"], "veryfast");
  EXPECT_EQ(preset["choices"].size(), 9u);
  EXPECT_EQ(preset["choices"][0], "ultrafast");
  EXPECT_EQ(x264.body["options"][1]["key"], "tune");
  EXPECT_EQ(x264.body["options"][1]["default"], "");
  // The unknown option comes back too, so the values are not filtered by the list of options.
  EXPECT_EQ(x264.body["values"], studio::testing::parse(R"({"preset":"fast","not_an_option":"x"})"));

  // An encoder without listed options is a normal answer with an empty list, not a refusal.
  const auto other = call("POST", options_of("ffmpeg_nvenc"), "{}");
  EXPECT_EQ(other.body, studio::testing::parse(R"({"options":[],"values":{}})")) << other.text;

  const auto doc = testing::served_openapi(base_, session());
  // Gives one verdict for each pair of schema name and body. The last pair holds a request body
  // that is only compared with its schema and never sent.
  for (const auto& v : testing::check_bodies(doc, {{"EncoderOptions", x264.text}, {"EncoderOptions", other.text},
                                                   {"EncoderSettingsBody", R"({"settings":{"tune":"film"}})"}})) {
    EXPECT_EQ(v, "ok");
  }
}

TEST_F(CoreRoutesTest, EncoderOptionsNeedTheDesktopStudio) {
  // Without a Studio the bad id still answers 400 and the good one 422, which fixes the order of
  // the two checks.
  EXPECT_EQ(call("POST", options_of("obs%20x264"), "{}").status, 400);
  const auto a = call("POST", options_of("obs_x264"), "{}");
  EXPECT_EQ(a.status, 422) << a.text;
  EXPECT_EQ(code(a), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
