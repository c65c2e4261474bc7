// POST /overlays/{id}/add-to-obs on the real server at 127.0.0.1, called with
// curl, against a small OBS behind the fake obs-websocket server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "obs/testing/fake_obs.hpp"
#include "obs/testing/obs_model.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeObsOptions;
using obs::testing::ModelInput;
using obs::testing::ModelScene;
using obs::testing::ModelState;
using obs::testing::ObsModel;

// The user's own setup: Live is the program scene and holds a camera, Chat is empty.
ModelState users_obs() { return {{{"Live", {{0, "Cam", true}}}, {"Chat", {}}}, {{"Cam", {"v4l2_input"}}}, "Live"}; }

// Runs the overlay routes against a modelled OBS. point_at saves the link's address, make_overlay
// gives the id to call with, and obs_entry shows the link state the engine holds after a call.
class OverlayToObsTest : public CoreRoutesTest {
 protected:
  void point_at(std::uint16_t port) {
    // Saved straight into the store with no password, so a server that wants one refuses until a
    // test sets the secret.
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})"));
  }
  std::string make_overlay(const std::string& name) {
    const auto made = call("POST", "/overlays", json::value_to_text(json::Value{{"name", name}}));
    EXPECT_EQ(made.status, 201) << made.text;
    return made.body["id"].get<std::string>();
  }
  std::pair<std::string, std::optional<std::string>> obs_entry() {
    return engine_->settings().read([](const engine::SettingsState& s) {
      auto it = s.platform_states.find("obs");
      // "none" means the engine holds no entry for OBS yet.
      return it == s.platform_states.end() ? std::pair<std::string, std::optional<std::string>>{"none", std::nullopt}
                                           : std::pair{it->second.state, it->second.detail};
    });
  }
};

// The first call creates the browser source and puts it in the program scene. The second finds the
// input there already, so it only sets the address again and adds it to the scene now in program;
// the third adds nothing to the scene.
TEST_F(OverlayToObsTest, TheFirstCallMakesTheSourceInTheProgramSceneAndLaterCallsPointItAgain) {
  // Declared before the fake server, so it's destroyed after the server that answers with its
  // handler.
  ObsModel obs(users_obs());
  FakeObs fake(obs.handler());
  point_at(fake.port());
  const std::string id = make_overlay("Alerts");
  const std::string url = call("GET", "/overlays/" + id).body["url"].get<std::string>();

  const auto first = call("POST", "/overlays/" + id + "/add-to-obs");
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.text, R"({"created":true,"scene":"Live","source":"Corvalith: Alerts"})");
  EXPECT_EQ(obs_entry().first, "connected");
  auto held = obs.state();
  ASSERT_TRUE(held.inputs.contains("Corvalith: Alerts"));
  EXPECT_EQ(held.inputs["Corvalith: Alerts"].kind, "browser_source");
  // The whole settings object is compared, so a setting added or dropped by the engine fails here.
  EXPECT_EQ(held.inputs["Corvalith: Alerts"].settings, (json::Value{{"height", 1080},
                                                                    {"reroute_audio", true},
                                                                    {"restart_when_active", false},
                                                                    {"shutdown", false},
                                                                    {"url", url},
                                                                    {"width", 1920}}));
  ASSERT_EQ(held.scenes[0].items.size(), 2u);
  EXPECT_EQ(held.scenes[0].items[1].source, "Corvalith: Alerts");

  // The user turned sound off in OBS and took the item out of the scene: the
  // input is pointed at the page again, keeps the user's sound choice and goes
  // back into the program scene, which is now Chat.
  held.inputs["Corvalith: Alerts"].settings["reroute_audio"] = false;
  // held is a copy; OBS sees these edits only once reset puts them in.
  held.inputs["Corvalith: Alerts"].settings["url"] = "http://elsewhere/";
  held.scenes[0].items.pop_back();
  held.program = "Chat";
  obs.reset(held);
  const auto again = call("POST", "/overlays/" + id + "/add-to-obs");
  ASSERT_EQ(again.status, 200) << again.text;
  EXPECT_EQ(again.text, R"({"created":false,"scene":"Chat","source":"Corvalith: Alerts"})");
  held = obs.state();
  EXPECT_EQ(held.inputs["Corvalith: Alerts"].settings["url"], url);
  EXPECT_EQ(held.inputs["Corvalith: Alerts"].settings["reroute_audio"], false);
  ASSERT_EQ(held.scenes[1].items.size(), 1u);
  EXPECT_EQ(held.scenes[1].items[0].source, "Corvalith: Alerts");
  EXPECT_EQ(held.scenes[0].items.size(), 1u) << "Live keeps only its camera";

  // Already in the scene: updated, nothing added.
  ASSERT_EQ(call("POST", "/overlays/" + id + "/add-to-obs").status, 200);
  EXPECT_EQ(obs.state().scenes[1].items.size(), 1u);
}

// Takes one overlay through three failures in turn: nothing listening, a password refused, and a
// name already taken. In each the answer is 422, while the link state tells apart a connection
// that failed from one that worked but got an error. An overlay that doesn't exist is a 404
// instead.
TEST_F(OverlayToObsTest, FailuresAre422UnavailableWithTheSentenceAndTheLinkStateFollowsTheConnection) {
  ObsModel obs(users_obs());
  // Another kind of input holds the name: OBS refuses to make the browser source.
  auto taken = users_obs();
  taken.inputs["Corvalith: Alerts"] = ModelInput{"text_ft2_source"};
  obs.reset(taken);
  FakeObs fake(obs.handler(), {.password = "pw"});
  const std::string id = make_overlay("Alerts");

  // Starting and closing a server leaves a port with nobody behind it.
  std::uint16_t closed_port = 0;
  {
    FakeObs gone(obs.handler());
    closed_port = gone.port();
  }
  point_at(closed_port);
  const auto closed = call("POST", "/overlays/" + id + "/add-to-obs");
  EXPECT_EQ(closed.status, 422) << closed.text;
  EXPECT_EQ(code(closed), "unavailable");
  EXPECT_EQ(message(closed), "OBS isn't running, or its WebSocket server is off (Tools → WebSocket Server Settings).");
  EXPECT_TRUE(closed.body["error"]["hint"].is_null());
  EXPECT_EQ(obs_entry().first, "disconnected");

  point_at(fake.port());  // no password saved
  const auto refused = call("POST", "/overlays/" + id + "/add-to-obs");
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(message(refused),
            "OBS refused the password. Copy it from Tools → WebSocket Server Settings → Show Connect Info.");
  // The link state keeps the same sentence the caller gets.
  EXPECT_EQ(obs_entry().second, message(refused));

  // Now the login works and the request itself fails, on the input that holds the name.
  ASSERT_TRUE(engine_->secrets().set("obs-password", "pw"));
  const auto clash = call("POST", "/overlays/" + id + "/add-to-obs");
  EXPECT_EQ(clash.status, 422);
  EXPECT_EQ(code(clash), "unavailable");
  EXPECT_EQ(message(clash), "OBS answered with an error: API error: ResourceAlreadyExists");
  EXPECT_EQ(obs_entry().first, "connected") << "the connection itself worked";
  // The failed call left nothing behind; ids are left out of the comparison.
  EXPECT_EQ(obs::testing::without_ids(obs.state()), obs::testing::without_ids(taken));

  // Counted before the call: the same count after it shows that the overlay is looked up before
  // OBS is asked for anything.
  const auto requests = fake.requests().size();
  const auto unknown = call("POST", "/overlays/nope/add-to-obs");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(message(unknown), "That overlay doesn't exist.");
  EXPECT_EQ(fake.requests().size(), requests) << "OBS isn't asked for an overlay that doesn't exist";
}

}  // namespace
}  // namespace corvalith::server
