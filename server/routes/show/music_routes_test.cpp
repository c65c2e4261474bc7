// The music routes on the real server at 127.0.0.1, called with curl: a patch
// laid over the settings in force, stored, put in force and shown to the
// overlays; each refusal in its own words, leaving everything as it was.
#include "server/routes/show/music_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/broadcast.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/music/music_state.hpp"
#include "engine/settings/settings_docs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

constexpr std::string_view kDefaultView =
    R"({"beat_problem":null,"config":{"beat_input":null,"file":null,"song":"off"},)"
    R"("now":{"artist":null,"level":0.0,"playing":false,"title":null},"song_problem":null})";

class MusicRoutesTest : public CoreRoutesTest {
 protected:
  // The document as stored, or "none".
  std::string stored() {
    auto doc = engine::get_setting<engine::MusicConfig>(engine_->store(), engine::MusicSetting::key);
    if (!doc || !*doc) return "none";
    return json::to_text(**doc);
  }
  // The "music" frames sent so far, as text: a marker sent now ends the reading.
  std::vector<std::string> music_frames(engine::OverlayReceiver& frames) {
    engine_->bus().send_overlay(
        engine::build_overlay_frame(engine::overlay_target::All{}, 0, "marker", json::Value::object()));
    std::vector<std::string> out;
    for (;;) {
      auto f = run(frames.recv());
      if (!f || (*f)->type == "marker") break;
      if ((*f)->type == "music") {
        EXPECT_TRUE(std::holds_alternative<engine::overlay_target::SoundLayers>((*f)->target));
        out.push_back(*(*f)->frame);
      }
    }
    return out;
  }
};

TEST_F(MusicRoutesTest, APatchIsStoredPutInForceAndShownToTheOverlays) {
  const auto read = call("GET", "/music");
  ASSERT_EQ(read.status, 200) << read.text;
  EXPECT_EQ(read.text, kDefaultView);

  // An empty patch stores the document in force again and tells the overlays.
  auto frames = engine_->bus().subscribe_overlay();
  const auto empty = call("PUT", "/music", "{}");
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.text, kDefaultView);
  EXPECT_EQ(stored(), R"({"beat_input":null,"song":"off","file":null})");
  EXPECT_EQ(music_frames(frames),
            std::vector<std::string>{
                R"({"data":{"artist":null,"level":0.0,"playing":false,"title":null},"seq":0,"type":"music","v":1})"});

  // What the player reported stays; the problems it found with the old settings go.
  engine_->music().update_player([](engine::MusicPlayer& p) {
    p.title = "Night Song";
    p.artist = "The Band";
    p.level = 0.5F;
    p.beat_problem = "The beat input isn't there.";
    p.song_problem = "The song file can't be read.";
  });
  const auto a = call("PUT", "/music", R"({"zz":1,"song":"file","file":"C:\\Music\\NOW.TXT","beat_input":"   "})");
  ASSERT_EQ(a.status, 200) << a.text;
  const std::string config = R"({"beat_input":null,"file":"C:\\Music\\NOW.TXT","song":"file"})";  // sorted, as answered
  EXPECT_EQ(a.text, R"({"beat_problem":null,"config":)" + config +
                        R"(,"now":{"artist":"The Band","level":0.5,"playing":true,"title":"Night Song"},)"
                        R"("song_problem":null})");
  const engine::MusicConfig want{.song = engine::SongSource::File, .file = "C:\\Music\\NOW.TXT"};
  EXPECT_EQ(stored(), json::to_text(want));
  EXPECT_EQ(engine_->music().config(), want);
  EXPECT_EQ(music_frames(frames), std::vector<std::string>{R"({"data":{"artist":"The Band","level":0.5,"playing":true,)"
                                                           R"("title":"Night Song"},"seq":0,"type":"music","v":1})"});
  EXPECT_EQ(call("GET", "/music").text, a.text);

  // A patch changes its members only; a name keeps its spaces.
  const auto b = call("PUT", "/music", R"({"beat_input":" Desktop Audio "})");
  ASSERT_EQ(b.status, 200) << b.text;
  EXPECT_EQ(stored(), R"({"beat_input":" Desktop Audio ","song":"file","file":"C:\\Music\\NOW.TXT"})");
  EXPECT_EQ(b.body["now"]["playing"], false) << "with a beat input, a song file plays while the beat does";

  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()),
                                              {{"MusicView", read.text},
                                               {"MusicView", a.text},
                                               {"MusicConfigPatch", R"({"song":"file","file":"C:\\now.txt"})"}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");
}

TEST_F(MusicRoutesTest, RefusalsNameTheFirstBrokenRuleAndChangeNothing) {
  ASSERT_EQ(call("PUT", "/music", R"({"song":"player","beat_input":"Mic"})").status, 200);
  const std::string before = stored();
  auto frames = engine_->bus().subscribe_overlay();
  struct Case {
    std::string body;
    std::string message;
  };
  const Case refused[] = {
      {R"({"song":"radio"})", "song: must be text."},
      {R"({"song":3})", "song: must be text."},
      {R"({"beat_input":true})", "beat_input: must be text."},
      {R"({"file":true})", "file: must be text."},  // the kind follows the value in force, null here
      // Members are tried in name order, each against the settings in force.
      {R"({"song":1,"beat_input":[]})", "beat_input: must be text."},
      {R"({"beat_input":")" + std::string(257, 'a') + R"("})",
       "beat_input: the name of an OBS audio source, up to 256 letters."},
      {R"({"beat_input":"Mic\nTwo"})", "beat_input: the name of an OBS audio source, up to 256 letters."},
      {R"({"song":"file"})", "file: pick the text file the song's name is in."},
      {R"({"song":"file","file":"  "})", "file: pick the text file the song's name is in."},
      {R"({"file":"now.txt"})", "file: pick the text file with its full path."},
      {R"({"file":"C:\\logs\\now.log"})", "file: pick a .txt file (what Snip or Tuna write)."},
  };
  for (const auto& c : refused) {
    const auto a = call("PUT", "/music", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(code(a), "invalid") << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
    EXPECT_TRUE(a.body["error"]["hint"].is_null()) << c.body;
  }
  const auto array = call("PUT", "/music", R"(["song"])");
  EXPECT_EQ(array.status, 400);
  EXPECT_TRUE(message(array).starts_with("A field is missing or wrong: ")) << array.text;
  EXPECT_EQ(message(call("PUT", "/music", "{song")), "The request isn't valid JSON.");

  EXPECT_EQ(stored(), before) << "a refused change saves nothing";
  EXPECT_EQ(engine_->music().config().beat_input, "Mic");
  EXPECT_TRUE(music_frames(frames).empty()) << "nor tells the overlays anything";
}

}  // namespace
}  // namespace corvalith::server
