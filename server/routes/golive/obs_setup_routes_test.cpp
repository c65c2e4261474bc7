// Pointing an external OBS at the local ingest and back, on the real server
// over a real engine, with a small obs-websocket server standing in for OBS
// (its stream service, stream flag and the two Aitum plug-ins).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/golive_tasks/loop/local_ingest.hpp"
#include "base/text/base64.hpp"
#include "engine/obs/golive_picture.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/push/test_publisher.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/saved_targets.hpp"
#include "obs/files/obs_config_files.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/golive/golive_routes_fixture.hpp"
#include "server/testing/fake_studio.hpp"
#include "server/testing/schema_check.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeObsOptions;
using obs::testing::FakeReply;

// For the tests' own literals, which must be valid JSON: the result is unwrapped without a check.
json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

// A user's own service, nested settings and all: it must come back member for member.
const json::Value kOwnSettings =
    parse(R"({"service":"Twitch","server":"auto","key":"live_own_1","extra":{"a":[1,{"b":null}],"c":1.5}})");

// What OBS holds, changed by the requests it is sent.
struct ObsStand {
  // Held in answer(), get() and set() alike. Two fakes may share one stand, so it also keeps their
  // threads apart.
  std::mutex mutex;
  std::string kind = "rtmp_common";
  json::Value settings = kOwnSettings;
  bool streaming = false;
  // Once set, the value tells whether the vertical canvas is streaming, so false means present and
  // idle, not missing.
  std::optional<bool> vertical;  // none: no Aitum Vertical
  std::string vertical_server, vertical_key;
  std::optional<json::Value> multistream;  // the vendor's answer; none: no plug-in
  json::Value outputs = json::Value::array();

  // The test's own reads and changes, under the lock the fake's thread takes.
  template <class T>
  T get(T ObsStand::*field) {
    // The field is returned by value, so the test's copy stays as it was even if the fake's thread
    // changes the field right after the lock is released.
    std::lock_guard lock(mutex);
    return this->*field;
  }
  // The value has a type of its own so that a plain literal fits: with a single T, passing false
  // for the optional<bool> or "rtmp_custom" for the string would not deduce.
  template <class T, class V>
  void set(T ObsStand::*field, V value) {
    std::lock_guard lock(mutex);
    this->*field = std::move(value);
  }

  // Plays OBS by request type. Code 100 goes with data, 500 refuses a service write during a
  // stream, and 604 answers a vendor that isn't there. Writes land in the fields that later reads
  // return, so a test can check both the route's answer and what OBS was left with.
  FakeReply answer(const std::string& type, const json::Value& data) {
    std::lock_guard lock(mutex);
    if (type == "GetStreamServiceSettings") {
      return {100, json::Value{{"streamServiceType", kind}, {"streamServiceSettings", settings}}};
    }
    if (type == "SetStreamServiceSettings") {
      // Refused before kind and settings are touched, so a refused write leaves the service as it
      // was.
      if (streaming) return {500, {}};
      kind = data["streamServiceType"].get<std::string>();
      settings = data["streamServiceSettings"];
      return {};
    }
    if (type == "GetStreamStatus") return {100, json::Value{{"outputActive", streaming}}};
    if (type == "GetProfileList") return {100, json::Value{{"currentProfileName", "Main"}}};
    if (type == "GetOutputList") return {100, json::Value{{"outputs", outputs}}};
    if (type == "CallVendorRequest") {
      const auto vendor = data["vendorName"].get<std::string>();
      const auto request = data["requestType"].get<std::string>();
      const json::Value& d = data["requestData"];
      // With no multistream answer set, the call falls through to the next line and gets 604, the
      // same as an unknown vendor.
      if (vendor == "aitum-multistream" && multistream) return {100, json::Value{{"responseData", *multistream}}};
      if (vendor != "aitum-vertical-canvas" || !vertical) return {604, {}};
      json::Value out{{"success", true}};
      // Only "status" carries the streaming flag. The two updates store what they were sent and
      // answer a bare success, and neither reads back the server or key.
      if (request == "status") out["streaming"] = *vertical;
      if (request == "update_stream_server") vertical_server = d["stream_server"].get<std::string>();
      if (request == "update_stream_key") vertical_key = d["stream_key"].get<std::string>();
      return {100, json::Value{{"responseData", out}}};
    }
    // A request type with no case above succeeds with an empty object, so engine code that asks
    // for something new won't fail here; it will just find no data.
    return {100, json::Value::object()};
  }
};

class ObsSetupRoutesTest : public GoLiveRoutesTest {
 protected:
  void SetUp() override {
    GoLiveRoutesTest::SetUp();
    // The one place to look for obs-websocket's settings is inside the test's own directory, so an
    // OBS installed on this computer plays no part.
    engine::set_obs_config_candidates(*engine_, {obs::obs_websocket_config_in(dir_.path() / "obs-studio")});
  }
  void TearDown() override {
    // Go-live is shut down before the base fixture's teardown, while the engine it runs on is
    // still there.
    EXPECT_EQ(engine::golive_shutdown(*engine_, std::chrono::seconds(5)), 0u);
    GoLiveRoutesTest::TearDown();
  }
  // Runs the start-up to its end, then reads the address it left in the state. Tests compare with
  // this address instead of assuming a port.
  std::string start_ingest() {
    run(engine::golive_startup(engine_, 0));
    return engine_->golive().ingest_address.get().value();
  }
  std::string ingest_key() { return engine_->secrets().get("golive_ingest_key").value().value(); }
  // Writes the connection setting straight to the store. A second call replaces the first, which
  // is how a test moves from one fake to another. A failed ASSERT leaves only this helper, so the
  // test itself would go on.
  void use_obs(std::uint16_t port) {
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})"));
  }
  // No value means there is no such entry. A read that fails is a different case and is not turned
  // into "none".
  std::optional<std::string> kept(std::string_view entry) { return engine_->secrets().get(entry).value(); }
  // A settings file of one of the plug-ins, beside obs-websocket's.
  void plugin_file(const char* folder, std::string_view text) {
    const auto path = dir_.path() / "obs-studio" / "plugin_config" / folder / "config.json";
    std::filesystem::create_directories(path.parent_path());
    // Opening the file empties it, so a second call for the same plug-in replaces its settings.
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the next request.
    std::ofstream(path) << text;
  }
  // An answer without an error gives an empty text, so comparing it with an expected code fails
  // plainly instead of reaching into a missing member.
  std::string code(const Answer& a) { return a.body.contains("error") ? a.body["error"]["code"].get<std::string>() : ""; }
  void expect_schema(const std::string& name, const Answer& a) {
    // The schema comes from the OpenAPI document this same server serves, so a changed answer
    // needs its schema changed along with it.
    const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()), {{name, a.text}});
    EXPECT_EQ(verdicts[0], "ok") << a.text;
  }
};

// One full round: set up, set up again, restore, restore again. The first set-up writes the kept
// entry, the second leaves it alone, the restore removes it, and the last call therefore has
// nothing to put back.
TEST_F(ObsSetupRoutesTest, SetUpSendsObsHereAndRestorePutsItsOwnServiceBackExactly) {
  const std::string ingest = start_ingest();
  ObsStand stand;
  FakeObs fake([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); });
  use_obs(fake.port());

  const auto set = call("POST", "/golive/obs/setup");
  ASSERT_EQ(set.status, 200) << set.text;
  // "before" names the kept service, not the present one: OBS is on a custom service by now, and
  // "Twitch" is the service member of kOwnSettings. Both plug-ins are null because the stand
  // answers 604 for them and no settings file exists.
  EXPECT_EQ(set.body, parse(R"({"connected":true,"points_here":true,"streaming":false,"before":"Twitch",
                                "aitum":null,"vertical":null})"));
  expect_schema("ObsSetupView", set);
  EXPECT_EQ(stand.get(&ObsStand::kind), "rtmp_custom");
  // The whole object is compared, so a member left over from the user's settings, such as
  // "service" or "extra", would fail the test.
  EXPECT_EQ(stand.get(&ObsStand::settings), (json::Value{{"server", ingest}, {"key", ingest_key()}, {"use_auth", false},
                                         {"bwtest", false}}));
  EXPECT_EQ(set.text.find("live_own_1"), std::string::npos) << "no stream key in an answer";
  EXPECT_EQ(set.text.find(ingest_key()), std::string::npos);
  const auto saved = golive::stream_service_from_json(kept(golive::kObsBeforeEntry).value());
  ASSERT_TRUE(saved);
  // The kept form must hold the kind as well as the settings, nested nulls and fractions included,
  // or the restore below couldn't be exact.
  EXPECT_EQ(*saved, (golive::StreamService{"rtmp_common", kOwnSettings}));

  // Again: OBS already points here with the key, so nothing is written and the user's own stays kept.
  const auto sets_before = std::ranges::count(fake.requests(), "SetStreamServiceSettings");
  ASSERT_EQ(call("POST", "/golive/obs/setup").status, 200);
  EXPECT_EQ(std::ranges::count(fake.requests(), "SetStreamServiceSettings"), sets_before);
  EXPECT_EQ(golive::stream_service_from_json(*kept(golive::kObsBeforeEntry)).value(), *saved);

  const auto back = call("POST", "/golive/obs/restore");
  ASSERT_EQ(back.status, 200) << back.text;
  EXPECT_EQ(back.body["points_here"], false);
  EXPECT_TRUE(back.body["before"].is_null()) << "the kept setting is used up";
  expect_schema("ObsSetupView", back);
  EXPECT_EQ(stand.get(&ObsStand::kind), "rtmp_common");
  EXPECT_EQ(stand.get(&ObsStand::settings), kOwnSettings);
  EXPECT_EQ(kept(golive::kObsBeforeEntry), std::nullopt);

  const auto again = call("POST", "/golive/obs/restore");
  EXPECT_EQ(again.status, 422);
  EXPECT_EQ(code(again), "golive_nothing_saved");
  EXPECT_EQ(message(again), "There's no earlier OBS setting to put back.");
}

// OBS has the ingest's address but an outdated key. Set-up must write the new key without taking
// OBS's present service for the user's own; saving that one would overwrite the only copy of the
// real settings.
TEST_F(ObsSetupRoutesTest, AnOldKeyIsRenewedAndTheUsersOwnServiceStaysKept) {
  const std::string ingest = start_ingest();
  ObsStand stand;
  stand.set(&ObsStand::kind, "rtmp_custom");
  stand.set(&ObsStand::settings, json::Value{{"server", ingest}, {"key", "qx_old"}});
  FakeObs fake([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); });
  use_obs(fake.port());
  const std::string own = json::to_text(golive::StreamService{"rtmp_common", kOwnSettings});
  ASSERT_TRUE(engine_->secrets().set(golive::kObsBeforeEntry, own));
  ASSERT_EQ(call("POST", "/golive/obs/setup").status, 200);
  EXPECT_EQ(stand.get(&ObsStand::settings)["key"], ingest_key());
  // Compared as text, so even rewriting the entry with the same meaning in another form would
  // show.
  EXPECT_EQ(kept(golive::kObsBeforeEntry), own);
}

// Takes the refusals in turn: ingest off, OBS streaming, password wanted, OBS away, and a kept
// text that can't be read. After each failed restore the kept entry must still be there, as it is
// the only way back to the user's settings.
TEST_F(ObsSetupRoutesTest, NothingChangesWhileObsStreamsOrCantBeAsked) {
  ObsStand stand;
  FakeObs fake([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); });
  // The same stand behind a password. use_obs() stores none, so the connection itself is refused.
  FakeObs locked([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); },
                 FakeObsOptions{.password = "secret"});
  use_obs(fake.port());

  // The local ingest isn't running: refused before OBS is asked anything.
  auto off = call("POST", "/golive/obs/setup");
  EXPECT_EQ(off.status, 422);
  EXPECT_EQ(code(off), "golive_off");
  EXPECT_TRUE(fake.requests().empty());

  start_ingest();
  const std::string own = json::to_text(golive::StreamService{"rtmp_common", kOwnSettings});
  stand.set(&ObsStand::streaming, true);
  const auto busy = call("POST", "/golive/obs/setup");
  EXPECT_EQ(code(busy), "obs_streaming") << busy.text;
  EXPECT_EQ(message(busy), "OBS is streaming right now.");
  EXPECT_EQ(std::ranges::count(fake.requests(), "GetStreamServiceSettings"), 0) << "not even read";
  // The entry is put in by hand so that the restore has something to put back and is stopped by
  // the stream, not by a missing entry.
  ASSERT_TRUE(engine_->secrets().set(golive::kObsBeforeEntry, own));
  EXPECT_EQ(code(call("POST", "/golive/obs/restore")), "obs_streaming");
  EXPECT_EQ(kept(golive::kObsBeforeEntry), own);
  EXPECT_EQ(stand.get(&ObsStand::settings), kOwnSettings);
  stand.set(&ObsStand::streaming, false);

  use_obs(locked.port());
  EXPECT_EQ(code(call("POST", "/golive/obs/setup")), "obs_password");
  // This fake is a temporary and is gone when the statement ends, so the stored port is one that
  // nothing answers on any more.
  use_obs(obs::testing::FakeObs([](const std::string&, const json::Value&) { return FakeReply{}; }).port());
  const auto away = call("POST", "/golive/obs/restore");
  EXPECT_EQ(code(away), "obs_unreachable") << away.text;
  EXPECT_EQ(kept(golive::kObsBeforeEntry), own) << "a failed restore keeps its entry";

  // A kept text that isn't a service is nothing to put back, and stays.
  ASSERT_TRUE(engine_->secrets().set(golive::kObsBeforeEntry, R"({"kind":"rtmp_common"})"));
  use_obs(fake.port());
  EXPECT_EQ(code(call("POST", "/golive/obs/restore")), "golive_nothing_saved");
  EXPECT_EQ(kept(golive::kObsBeforeEntry), R"({"kind":"rtmp_common"})");
}

// A new key: the ingest comes back at the same address and takes only the new
// key, and OBS and its vertical output, which streamed here, are given it.
TEST_F(ObsSetupRoutesTest, ANewKeyRestartsTheIngestAndObsAndItsVerticalOutputFollowIt) {
  const std::string ingest = start_ingest();
  ObsStand stand;
  stand.set(&ObsStand::vertical, false);
  // Here the canvas holds the server and key directly, while the Aitum Vertical test first nests
  // them in "stream_outputs". Both layouts must be understood.
  plugin_file("vertical-canvas", R"({"canvas":[{"stream_server":"rtmp://live.twitch.tv/app","stream_key":"v_own"}]})");
  FakeObs fake([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); });
  use_obs(fake.port());
  ASSERT_EQ(call("POST", "/golive/obs/setup").status, 200);
  ASSERT_EQ(call("POST", "/golive/vertical/obs/setup").status, 200);
  const std::string old_key = ingest_key();

  const auto renewed = call("POST", "/golive/new-key");
  ASSERT_EQ(renewed.status, 204) << renewed.text;
  const std::string key = ingest_key();
  EXPECT_NE(key, old_key);
  // The address has to stay the same because OBS's vertical output and any other sender still hold
  // it; only the key may differ.
  EXPECT_EQ(engine_->golive().ingest_address.get(), ingest) << "the same port again";
  EXPECT_EQ(stand.get(&ObsStand::settings)["key"], key);
  // The vertical picture's key is the ingest key with "v" added: a key "abc" would give "abcv". A
  // new main key therefore changes both.
  EXPECT_EQ(stand.get(&ObsStand::vertical_key), key + "v");
  EXPECT_EQ(golive::stream_service_from_json(kept(golive::kObsBeforeEntry).value()).value(),
            (golive::StreamService{"rtmp_common", kOwnSettings}))
      << "the user's own service stays kept";

  const auto target = golive::parse_rtmp_server_url(ingest).value();
  // Asks the running ingest and not just the stored secret: had it not restarted with the new key,
  // the old one would still be let in.
  auto refused = run(golive::testing::publish_to(target, old_key));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "publish refused: NetStream.Publish.BadName");
  {
    // The publisher is held for the whole block, so its stream is still there when a new key is
    // asked for.
    auto publishing = run(golive::testing::publish_to(target, key));
    ASSERT_TRUE(publishing) << publishing.error();
    // The hub may turn live a little after the publish is accepted, so this polls for up to 3000
    // times 10 ms, or 30 seconds. Running out isn't checked here; the request below would then not
    // answer golive_streaming.
    for (int i = 0; i < 3000 && !engine::any_hub_live(engine_->golive()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A stream coming in: nothing changes.
    const auto busy = call("POST", "/golive/new-key");
    EXPECT_EQ(busy.status, 422);
    EXPECT_EQ(code(busy), "golive_streaming");
    EXPECT_EQ(message(busy), "A stream is coming in right now.");
    EXPECT_EQ(ingest_key(), key);
  }
}

// A port that can't be used falls back and is never cut to size: 70000 is above the 16-bit limit
// of 65535 and gives 1935, not the 4464 that wrapping would leave. A leading plus sign is
// accepted, so "+2000" gives 2000.
TEST(IngestPort, IsReadFromTheAddressElse1935) {
  const std::vector<std::pair<std::optional<std::string_view>, std::uint16_t>> cases = {
      {"rtmp://127.0.0.1:41935/live", 41935}, {"rtmp://127.0.0.1:+2000/live", 2000},
      {"rtmp://127.0.0.1:70000/live", 1935},  {"rtmp://127.0.0.1:/live", 1935},
      {"rtmp://127.0.0.1/live", 1935},        {std::nullopt, 1935},
  };
  for (const auto& [address, port] : cases) {
    EXPECT_EQ(engine::ingest_port_of(address), port) << address.value_or("none");
  }
}

// The stand's vendor answers never tell the server or key, so the user's own must come from the
// plug-in's settings file. Without that file set-up is refused, since it would overwrite values
// that nobody had kept.
TEST_F(ObsSetupRoutesTest, AitumVerticalIsPointedHereOnceAndPutBack) {
  const std::string ingest = start_ingest();
  ObsStand stand;
  FakeObs fake([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); });
  use_obs(fake.port());

  EXPECT_EQ(code(call("POST", "/golive/vertical/obs/setup")), "aitum_vertical_missing");
  stand.set(&ObsStand::vertical, false);
  EXPECT_EQ(code(call("POST", "/golive/vertical/obs/setup")), "aitum_vertical_no_output") << "no settings file";
  EXPECT_EQ(code(call("POST", "/golive/vertical/obs/restore")), "golive_nothing_saved");

  plugin_file("vertical-canvas",
              R"({"canvas":[{"stream_outputs":[{"stream_server":"rtmp://Live.Twitch.tv/app","stream_key":"v_own"}]}]})");
  const auto set = call("POST", "/golive/vertical/obs/setup");
  ASSERT_EQ(set.status, 200) << set.text;
  // The host is lowered for display only. The kept entry below has "Live.Twitch.tv" as the user
  // wrote it, and the restore sends that spelling back.
  EXPECT_EQ(set.body, parse(R"({"points_here":true,"streaming":false,"before":"live.twitch.tv"})"));
  expect_schema("VerticalSetupAnswer", set);
  EXPECT_EQ(stand.get(&ObsStand::vertical_server), ingest);
  EXPECT_EQ(stand.get(&ObsStand::vertical_key), ingest_key() + "v");
  const auto own = kept(golive::kVerticalBeforeEntry);
  EXPECT_EQ(golive::vertical_before_from_json(own.value()).value(),
            (golive::VerticalBefore{"rtmp://Live.Twitch.tv/app", "v_own"}));

  // The plug-in's file now names our server: a second set-up keeps the user's own.
  plugin_file("vertical-canvas", R"({"canvas":[{"stream_server":")" + ingest + R"(","stream_key":"x"}]})");
  ASSERT_EQ(call("POST", "/golive/vertical/obs/setup").status, 200);
  // Had the second set-up saved what the file says now, the ingest's own address and "x" would
  // have replaced the user's server and key.
  EXPECT_EQ(kept(golive::kVerticalBeforeEntry), own);

  // A streaming canvas stops the restore, and the kept entry survives it: the same restore
  // succeeds once the flag is off again.
  stand.set(&ObsStand::vertical, true);
  EXPECT_EQ(message(call("POST", "/golive/vertical/obs/restore")), "OBS's vertical canvas is streaming right now.");
  stand.set(&ObsStand::vertical, false);
  const auto back = call("POST", "/golive/vertical/obs/restore");
  ASSERT_EQ(back.status, 200) << back.text;
  EXPECT_EQ(back.body, parse(R"({"points_here":false,"streaming":false,"before":null})"));
  EXPECT_EQ(stand.get(&ObsStand::vertical_server), "rtmp://Live.Twitch.tv/app");
  EXPECT_EQ(stand.get(&ObsStand::vertical_key), "v_own");
  EXPECT_EQ(kept(golive::kVerticalBeforeEntry), std::nullopt);

  // Already aimed here with nothing kept: two empty texts, so there is nothing real to restore.
  ASSERT_EQ(call("POST", "/golive/vertical/obs/setup").status, 200);
  // The restore has removed the kept entry, while the settings file still names the ingest, so
  // this set-up finds no server of the user's own to save.
  EXPECT_EQ(golive::vertical_before_from_json(kept(golive::kVerticalBeforeEntry).value()).value(),
            golive::VerticalBefore{});
  EXPECT_EQ(code(call("POST", "/golive/vertical/obs/restore")), "golive_nothing_saved");
}

TEST_F(ObsSetupRoutesTest, TheGoLiveViewTellsWhatObsAndItsPluginsStream) {
  auto view = call("GET", "/golive");
  ASSERT_EQ(view.status, 200);
  // The view answers 200 even with no OBS to ask; its absence shows as false and null members and
  // not as an error.
  EXPECT_EQ(view.body["obs"], parse(R"({"connected":false,"points_here":false,"streaming":false,"before":null,
                                        "aitum":null,"vertical":null})"));

  const std::string ingest = start_ingest();
  ObsStand stand;
  stand.set(&ObsStand::kind, "rtmp_custom");
  stand.set(&ObsStand::settings, json::Value{{"server", ingest + "/"}, {"key", "k"}});  // a trailing "/" is another server
  stand.set(&ObsStand::streaming, true);
  stand.set(&ObsStand::vertical, false);
  // Whether an output is live is found by name: "aitum_multi_output_" plus "Shorts" is active in
  // this list, so Shorts is live. Clips has no such entry and isn't, and "simple_stream" matches
  // neither.
  stand.set(&ObsStand::outputs, parse(R"([{"outputName":"aitum_multi_output_Shorts","outputActive":true},
                            {"outputName":"simple_stream","outputActive":true}])"));
  FakeObs fake([&](const std::string& t, const json::Value& d) { return stand.answer(t, d); });
  use_obs(fake.port());
  // The kept form is an array of the kind and the settings. These settings name no service, so the
  // view says "a custom server" instead.
  ASSERT_TRUE(engine_->secrets().set(golive::kObsBeforeEntry, R"(["rtmp_custom",{"server":"rtmp://x"}])"));
  // The profile's name matches the "Main" that GetProfileList answers. Its horizontal outputs are
  // listed first, then the vertical ones. The platform is told from the server's address, and "x"
  // fits none, hence null for Clips.
  plugin_file("aitum-multistream", R"({"profiles":[{"name":"Main","outputs":[{"name":"Shorts",
      "stream_server":"rtmp://a.rtmp.youtube.com/live2"}],"vertical_outputs":[{"name":"Clips","stream_server":"x"}]}]})");

  // The plug-in isn't answering: its settings file still lists what it streams to.
  view = call("GET", "/golive");
  ASSERT_EQ(view.status, 200) << view.text;
  EXPECT_EQ(view.body["obs"], parse(R"({"connected":true,"points_here":false,"streaming":true,
      "before":"a custom server","aitum":[{"name":"Shorts","platform":"youtube","live":true},
      {"name":"Clips","platform":null,"live":false}],"vertical":{"points_here":false,"streaming":false,"before":null}})"));
  expect_schema("GoLiveView", view);

  stand.set(&ObsStand::multistream, parse(R"({"outputs":[]})"));
  view = call("GET", "/golive");
  EXPECT_EQ(view.body["obs"]["aitum"], json::Value::array()) << "the plug-in's own answer holds";
  // Two views were built with this fake connected, so the outputs are asked for once per view,
  // even when the plug-in lists nothing. The first view came before the fake.
  EXPECT_EQ(std::ranges::count(fake.requests(), "GetOutputList"), 2);
}

// A PNG's first 24 bytes: its signature, then the IHDR chunk with the size.
std::string png_url(std::uint32_t width, std::uint32_t height, std::string_view rest = "AAAA") {
  // The length is given because the text contains zero bytes, where a plain C string would end: 8
  // bytes of signature, 4 of chunk length and 4 of chunk type make 16.
  std::string head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const auto n : {width, height}) {
    // PNG stores numbers with the highest byte first, so 1080, or 0x438, becomes 00 00 04 38.
    for (int shift = 24; shift >= 0; shift -= 8) head.push_back(static_cast<char>((n >> shift) & 0xff));
  }
  // The 24 bytes encode to exactly 32 base64 characters with no padding, so more characters can
  // follow directly.
  return "data:image/png;base64," + base::encode_base64(head) + std::string(rest);
}

TEST(PngSizeFromDataUrl, TheSizeComesFromThePngHeader) {
  EXPECT_EQ(engine::png_size_from_data_url(png_url(1080, 1920)), (std::pair<std::uint32_t, std::uint32_t>{1080, 1920}));
  // 70000 doesn't fit in 16 bits, so all four bytes of the width must count. The empty rest shows
  // that the header alone is enough.
  EXPECT_EQ(engine::png_size_from_data_url(png_url(70000, 1, "")), (std::pair<std::uint32_t, std::uint32_t>{70000, 1}));
  // The prefix is 22 characters and the header needs 32 more; 31 is one too few, so no size is
  // given.
  const std::string short_url = png_url(1, 1, "").substr(0, 22 + 31);
  EXPECT_EQ(engine::png_size_from_data_url(short_url), std::nullopt);
  // The media type is checked too: the same PNG bytes under a JPEG prefix give no size. The next
  // case has the right length but isn't base64.
  EXPECT_EQ(engine::png_size_from_data_url("data:image/jpeg;base64," + png_url(1, 1).substr(22)), std::nullopt);
  EXPECT_EQ(engine::png_size_from_data_url("data:image/png;base64," + std::string(32, '*')), std::nullopt);
}

TEST_F(ObsSetupRoutesTest, TheProgramPictureIsTheStudiosElseObss) {
  // Neither the Studio nor OBS: OBS's connection error.
  use_obs(obs::testing::FakeObs([](const std::string&, const json::Value&) { return FakeReply{}; }).port());
  EXPECT_EQ(code(call("GET", "/golive/picture")), "obs_unreachable");

  std::atomic<bool> on_air{true};  // read on the fake's thread
  FakeObs fake([&](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "GetCurrentProgramScene") {
      return {100, json::Value{{"currentProgramSceneName", on_air ? "Live" : ""}}};
    }
    if (type == "GetVideoSettings") {
      return {100, json::Value{{"baseWidth", 2560}, {"baseHeight", 1440}, {"outputWidth", 1920}, {"outputHeight", 1080}}};
    }
    if (type == "GetSourceScreenshot") return {100, json::Value{{"imageData", "data:image/jpg;base64,/9j/"}}};
    return {};
  });
  use_obs(fake.port());
  auto a = call("GET", "/golive/picture");
  ASSERT_EQ(a.status, 200) << a.text;
  // The size is OBS's output size, neither its 2560 by 1440 canvas nor the 960 pixel width that
  // the still is asked for in.
  EXPECT_EQ(a.body, (json::Value{{"image", "data:image/jpg;base64,/9j/"}, {"width", 1920}, {"height", 1080}}));
  expect_schema("GoLivePicture", a);
  const auto asked = fake.request_data().back();
  EXPECT_EQ(asked, (json::Value{{"sourceName", "Live"}, {"imageFormat", "jpg"}, {"imageWidth", 960},
                                {"imageCompressionQuality", 70}}));
  // An empty scene name means nothing is on air, which is an error of its own and not a picture.
  on_air = false;
  a = call("GET", "/golive/picture");
  EXPECT_EQ(code(a), "unavailable");
  EXPECT_EQ(message(a), "OBS answered with an error: OBS has no scene on air.");

  auto studio = std::make_shared<testing::FakeStudio>();
  studio->current = "Live";
  // OBS still has no scene on air at this point, so a 200 below can only come from the Studio.
  engine::set_studio_host(*engine_, studio);
  studio->set_answer(testing::FakeStudio::index_of<studio::command::SceneThumbnail>(),
                     json::Value{{"image", png_url(640, 360)}});
  a = call("GET", "/golive/picture");
  ASSERT_EQ(a.status, 200) << a.text;
  // The Studio's answer holds only an image, so 640 by 360 is read from the PNG's header.
  EXPECT_EQ(a.body, (json::Value{{"image", png_url(640, 360)}, {"width", 640}, {"height", 360}}));
  const auto sent = studio->sent_now();
  ASSERT_FALSE(sent.empty());
  // get_if gives null when the last command sent was of another kind, so the check has to come
  // before the members are read.
  const auto* asked_studio = std::get_if<studio::command::SceneThumbnail>(&sent.back());
  ASSERT_NE(asked_studio, nullptr);
  EXPECT_EQ(asked_studio->scene, "Live");
  EXPECT_EQ(asked_studio->size, 640u);

  // A thumbnail too short to tell its size: OBS's picture instead.
  studio->set_answer(testing::FakeStudio::index_of<studio::command::SceneThumbnail>(),
                     json::Value{{"image", "data:image/png;base64,iVBORw0KGgo="}});
  // OBS gets its scene back so that it has a picture to give; the width of 1920 then shows that
  // the answer is OBS's.
  on_air = true;
  EXPECT_EQ(call("GET", "/golive/picture").body["width"], 1920);
  // Takes the fake Studio out of the engine, so the shutdown in TearDown runs without it.
  engine::set_studio_host(*engine_, nullptr);
}

}  // namespace
}  // namespace corvalith::server
