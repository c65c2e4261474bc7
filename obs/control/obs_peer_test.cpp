// Against OBS Studio itself: one OBS for the whole program, started once.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "base/json/json.hpp"
#include "base/whole_file.hpp"
#include "base/json/value.hpp"
#include "base/testing/run_task.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/answer_fields.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/control/obs_stats.hpp"
#include "obs/control/obs_stream_service.hpp"
#include "obs/testing/real_obs.hpp"
#include "obs/theme/old_widgets.hpp"
#include "obs/theme/theme_edits.hpp"

namespace corvalith::obs {
namespace {

using testing::RealObs;

// The tests share one OBS process through obs_, while gtest builds a new fixture, and so a new
// runner_, for each test. A test that stops OBS or changes its scenes must put things back for the
// ones after it.
class ObsPeerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::obs_installed()) return;
    obs_ = new RealObs();
    // A failed start leaves obs_ null, which SetUp reports in every test instead of letting the
    // bodies use a dead instance.
    if (!obs_->start()) {
      delete obs_;
      obs_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete obs_;
    obs_ = nullptr;
  }
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so a machine without OBS skips the tests and never reaches
    // the null check below.
    if (!testing::obs_installed()) GTEST_SKIP() << "OBS Studio isn't installed (scripts/install-deps --tests)";
    ASSERT_NE(obs_, nullptr) << "OBS didn't start";
  }

  ObsClient open() {
    // OBS may be running before its WebSocket server answers, so the sign-in is tried up to 20
    // times with 500 ms after each failure, about 10 seconds of waiting in total.
    for (int attempt = 0; attempt < 20; ++attempt) {
      auto c = runner_.run(obs_open_client("127.0.0.1", obs_->port(), std::nullopt));
      if (c) return std::move(*c);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ADD_FAILURE() << "OBS's obs-websocket didn't take the sign-in";
    // There is no client to return at this point, and ADD_FAILURE alone wouldn't leave the
    // function.
    std::abort();
  }

  static RealObs* obs_;
  base::testing::TaskRunner runner_;
};

RealObs* ObsPeerTest::obs_ = nullptr;

// A set, so that comparisons don't depend on the order in which OBS lists its inputs.
std::set<std::string> input_names(const std::vector<ObsInput>& inputs) {
  std::set<std::string> out;
  for (const auto& i : inputs) out.insert(i.name);
  return out;
}

TEST_F(ObsPeerTest, ReadsScenesAndInputsAndSwitchesTheProgramScene) {
  auto client = open();
  auto probe = runner_.run(obs_probe(client));
  ASSERT_TRUE(probe.has_value());
  // Ties the test to OBS 29: another major version fails here first.
  EXPECT_EQ(probe->obs_version.substr(0, 3), "29.");

  auto scenes = runner_.run(obs_list_scenes(client));
  ASSERT_TRUE(scenes.has_value());
  ASSERT_EQ(scenes->scenes.size(), 2u);
  EXPECT_EQ(scenes->scenes[0].name, "Gameplay");
  EXPECT_EQ(scenes->scenes[1].name, "Just Chatting");
  std::vector<std::string> items;
  for (const auto& i : scenes->scenes[0].items) items.push_back(i.source);
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), (std::set<std::string>{"Background", "Backdrop"}));
  // The kind of a scene item comes from inputKind and carries the version suffix, unlike the kinds
  // from obs_list_inputs, which reads unversionedInputKind.
  EXPECT_EQ(scenes->scenes[0].items[0].kind, "color_source_v3");

  auto inputs = runner_.run(obs_list_inputs(client));
  ASSERT_TRUE(inputs.has_value());
  EXPECT_EQ(input_names(*inputs), (std::set<std::string>{"Background", "Backdrop"}));

  ASSERT_TRUE(runner_.run(obs_set_program_scene(client, "Just Chatting")).has_value());
  EXPECT_EQ(runner_.run(obs_program_scene(client))->current, "Just Chatting");
  // OBS refuses the unknown name with status 600, which obs_request_error turns into this sentence
  // with the kind "scene".
  EXPECT_EQ(runner_.run(obs_set_program_scene(client, "Intro")).error(),
            ObsError(obs_error::Other{"OBS has no scene called \"Intro\"."}));
  // Goes back to the scene the other tests expect to find.
  ASSERT_TRUE(runner_.run(obs_set_program_scene(client, "Gameplay")).has_value());

  // Stopping what doesn't run is no failure.
  EXPECT_TRUE(runner_.run(obs_stop_stream(client)).has_value());
  // Comparing with a whole ObsResult makes a failed request fail the check too, with no need to
  // test for a value first.
  EXPECT_EQ(runner_.run(obs_stream_status(client)), ObsResult<bool>(false));
  EXPECT_TRUE(runner_.run(obs_old_widgets(client))->empty());
}

// Creates a scene and, in the same request as the input, the item that shows it there. If the
// scene is refused, its answer is returned and no input is created. The strings are taken by
// value, so they live in the coroutine while it waits.
async::Task<ObsAnswer> make_screen(const ObsClient& c, std::string scene, std::string input) {
  auto made = co_await c.request("CreateScene", request_data("sceneName", scene));
  if (!made) co_return made;
  json::Value settings = json::Value::object();
  settings["color"] = 4278190335u;
  co_return co_await c.request("CreateInput", request_data("sceneName", scene, "inputName", input, "inputKind",
                                                           "color_source_v3", "inputSettings", settings,
                                                           "sceneItemEnabled", true));
}

TEST_F(ObsPeerTest, AThemeScreenPutInAndTakenOutLeavesOBSAsItWas) {
  auto client = open();
  // Snapshots to compare with at the end, taken before anything is added.
  const auto before = runner_.run(obs_list_scenes(client));
  const auto inputs_before = runner_.run(obs_list_inputs(client));
  ASSERT_TRUE(before && inputs_before);

  const std::string scene = "Corvalith: Starting Soon", input = "Corvalith: Starting Soon (Neon)";
  ASSERT_TRUE(runner_.run(make_screen(client, scene, input)).has_value());
  // On top of the user's own scene, its picture hidden, as a replacing screen does.
  EXPECT_EQ(runner_.run(obs_ensure_in_scene(client, "Gameplay", input)), ObsResult<bool>(true));
  // The result tells whether an item was added: the first call gives true, and this one finds the
  // source in place and gives false.
  EXPECT_EQ(runner_.run(obs_ensure_in_scene(client, "Gameplay", input)), ObsResult<bool>(false));
  const auto background = runner_.run(obs_find_scene_item(client, "Gameplay", "Background"));
  // Two checks: the lookup worked, and it found an item. Only then is **background an item id that
  // can be used below.
  ASSERT_TRUE(background && *background);
  ASSERT_TRUE(runner_.run(obs_set_source_visible(client, "Gameplay", **background, false)).has_value());
  const auto during = runner_.run(obs_list_scenes(client));
  ASSERT_TRUE(during.has_value());
  // The two scenes of the collection and the one make_screen created.
  EXPECT_EQ(during->scenes.size(), 3u);
  EXPECT_EQ(during->scenes[0].items[0].source, input);  // added at the bottom: OBS lists index 0 first
  EXPECT_EQ(runner_.run(obs_ensure_in_scene(client, "Gameplay", "Nothing")).error(),
            ObsError(obs_error::Other{"OBS has no scene or source called \"Nothing\"."}));

  // Taken out twice: the second time everything is already gone and still counts as done.
  for (int round = 0; round < 2; ++round) {
    // Shows Background again, undoing the hiding above. In the second round it is already visible,
    // which must count as success as well.
    EXPECT_TRUE(runner_.run(obs_show_scene_item(client, "Gameplay", **background)).has_value());
    EXPECT_TRUE(runner_.run(obs_remove_source_from_scene(client, "Gameplay", input)).has_value());
    EXPECT_TRUE(runner_.run(obs_remove_input(client, input)).has_value());
    EXPECT_TRUE(runner_.run(obs_remove_scene(client, scene)).has_value());
  }
  // A scene that doesn't exist holds no source to remove, so this is also expected to succeed.
  EXPECT_TRUE(runner_.run(obs_remove_source_from_scene(client, "No such scene", input)).has_value());
  // OBS lets go of removed sources on a thread of its own: wait (bounded) until it has.
  auto after = runner_.run(obs_list_scenes(client));
  auto inputs_after = runner_.run(obs_list_inputs(client));
  // At most 100 rounds of 100 ms, about 10 seconds. Scenes are compared whole, with order, ids and
  // visibility, but inputs only by name.
  for (int i = 0; i < 100 && (after != before || input_names(*inputs_after) != input_names(*inputs_before)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = runner_.run(obs_list_scenes(client));
    inputs_after = runner_.run(obs_list_inputs(client));
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(input_names(*inputs_after), input_names(*inputs_before));

  // What OBS saves of its collection holds the same scenes and sources.
  obs_->stop();
  // Read only after OBS was stopped, so the file holds the state it left behind and not an earlier
  // save.
  std::ifstream in(obs_->collection_file());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto saved = json::parse_value(text);
  ASSERT_TRUE(saved.has_value());
  std::set<std::string> sources;
  for (const auto& s : (*saved)["sources"]) sources.insert(s["name"].get<std::string>());
  // OBS saves scenes among its sources too, which is why the two scene names stand beside the two
  // inputs. A leftover theme screen would show up here as an extra name.
  EXPECT_EQ(sources, (std::set<std::string>{"Background", "Backdrop", "Gameplay", "Just Chatting"}));
  std::vector<std::string> order;
  for (const auto& s : (*saved)["scene_order"]) order.push_back(s["name"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"Gameplay", "Just Chatting"}));
  // Looks for an item left hidden in the saved Gameplay scene, which would mean that hiding
  // Background had outlived the theme screen.
  for (const auto& s : (*saved)["sources"]) {
    if (s["name"] != "Gameplay") continue;
    for (const auto& item : s["settings"]["items"]) EXPECT_EQ(item["visible"], true) << item["name"];
  }
  // The suite's OBS was stopped above, and later tests need it running.
  ASSERT_TRUE(obs_->start());
}

TEST_F(ObsPeerTest, AConnectionToAKilledOBSIsUnreachableAndANewOneWorksWhenItIsBack) {
  // The client is opened before the kill, so the next request runs on a connection whose other end
  // is gone. The second check covers the other case, a new connection with no OBS to accept it.
  auto client = open();
  obs_->kill();
  auto after = runner_.run(obs_list_inputs(client));
  ASSERT_FALSE(after.has_value());
  EXPECT_TRUE(after.error().unreachable());
  EXPECT_TRUE(runner_.run(obs_open_client("127.0.0.1", obs_->port(), std::nullopt)).error().unreachable());
  ASSERT_TRUE(obs_->start());
  // open() retries, which gives the restarted OBS time to bring its WebSocket server up.
  auto again = open();
  EXPECT_TRUE(runner_.run(obs_probe(again)).has_value());
}


// A local RTMP ingest: ffmpeg listening, writing what arrives to a file.
class Ingest {
 public:
  // With -listen 1 ffmpeg acts as the RTMP server, and -c copy stores the stream without encoding
  // it again. ffmpeg gets the address with "/key" at the end, while url() leaves it out, because
  // the test hands the key to OBS separately.
  Ingest(const std::filesystem::path& out, std::uint16_t port) : out_(out) {
    url_ = "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    pid_ = testing::spawn({"ffmpeg", "-nostdin", "-loglevel", "warning", "-listen", "1", "-f", "flv", "-i",
                           url_ + "/key", "-c", "copy", "-f", "flv", "-y", out.string()},
                          env, out.string() + ".log");
  }
  ~Ingest() {
    // Without a child there is nothing to end, and kill() with 0 or -1 would signal a whole group
    // of processes instead of one.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting collects the killed child, so no zombie process is left behind.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  const std::string& url() const { return url_; }
  // What ffmpeg said, for a failure's message.
  std::string log() const { return base::read_whole_file(out_.string() + ".log").value_or("(no log)"); }
  // Gives 0 while the file doesn't exist yet. The error_code overload keeps file_size from
  // throwing, so the test can poll this from the start.
  std::uintmax_t bytes() const {
    std::error_code ec;
    const auto n = std::filesystem::file_size(out_, ec);
    return ec ? 0 : n;
  }

 private:
  std::filesystem::path out_;
  std::string url_;
  pid_t pid_ = 0;
};

TEST_F(ObsPeerTest, StreamsIntoALocalIngestAndGetsItsOwnServiceBack) {
  auto client = open();
  // A fresh OBS has an empty service, which obs-websocket refuses to be given
  // back (RequestFieldEmpty): the user's own service is one with settings.
  auto own = custom_rtmp_service_settings("rtmp://own.example/app", "user-key");
  // Members that the program has no use for, nested and of mixed types, show that the settings
  // come back whole and not just the known fields.
  own.settings["extra"] = json::Value::object();
  own.settings["extra"]["nested"] = json::Value::array({1, "two"});
  ASSERT_TRUE(runner_.run(obs_set_stream_service(client, own)).has_value());
  const auto before = runner_.run(obs_get_stream_service(client));
  ASSERT_TRUE(before.has_value());
  Ingest ingest(obs_->dir() / "ingest.flv", testing::free_port());
  const auto ours = custom_rtmp_service_settings(ingest.url(), "key");
  ASSERT_TRUE(runner_.run(obs_set_stream_service(client, ours)).has_value());
  const auto set = runner_.run(obs_get_stream_service(client));
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(is_custom_rtmp_server(*set, ingest.url()));

  // ffmpeg may take a moment to listen: OBS is asked again until its output runs.
  bool active = false;
  // Up to 120 rounds of 500 ms, about a minute. The start's own result is dropped, since only the
  // status counts, and starting a stream that already runs is a success for obs_start_stream.
  for (int i = 0; i < 120 && !active; ++i) {
    (void)runner_.run(obs_start_stream(client));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    active = runner_.run(obs_stream_status(client)).value_or(false);
  }
  ASSERT_TRUE(active) << "the ingest's ffmpeg: " << ingest.log();
  // Waits up to 240 times 250 ms, a minute, for 20000 bytes, so that real stream data and not just
  // a file header has arrived.
  for (int i = 0; i < 240 && ingest.bytes() < 20000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_GE(ingest.bytes(), 20000u);
  // While the stream runs, changing the service must be refused with the program's own sentence.
  EXPECT_EQ(runner_.run(obs_set_stream_service(client, *before)),
            ObsResult<void>(std::unexpected(ObsError(obs_error::Other{std::string(kStreamingNow)}))));
  // 1234 is the caller's time stamp, and it must come back unchanged in at.
  const auto stats = runner_.run(obs_get_stats(client, 1234));
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->at, 1234u);
  EXPECT_TRUE(stats->stream_active);
  EXPECT_GT(stats->stream_bytes, 0u);
  EXPECT_GT(stats->render_total_frames, 0u);

  ASSERT_TRUE(runner_.run(obs_stop_stream(client)).has_value());
  // The output may still be winding down after StopStream was accepted, and the service can't be
  // changed until it ends. A failed status request counts as still streaming here, so the loop
  // keeps waiting, about 10 seconds at most.
  for (int i = 0; i < 40 && runner_.run(obs_stream_status(client)).value_or(true); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const auto back = runner_.run(obs_set_stream_service(client, *before));
  ASSERT_TRUE(back.has_value()) << obs_error_text(back.error()) << " " << before->kind << json::value_to_text(before->settings);
  // Checks that the user's service reads back the same as before the stream, the extra members
  // included.
  EXPECT_EQ(runner_.run(obs_get_stream_service(client)), *before);
}

}  // namespace
}  // namespace corvalith::obs
