// The marker routes and the clip save on the real server at 127.0.0.1, called
// with curl: markers dropped, listed, deleted and exported, and clips saved on
// the Studio and on a fake OBS.
#include "server/routes/moments/marker_routes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <string>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/utc_date.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "show/testing/rig_testing.hpp"
#include "show/testing/show_testing.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/events/markers.hpp"

namespace corvalith::server {
namespace {

// One curl answer taken apart. A status of 0 means that no complete header block came back.
struct Download {
  int status = 0;
  std::string head;  // the response's header lines, lower-cased
  std::string body;
};

class MarkerRoutesTest : public CoreRoutesTest {
 protected:
  // Points the OBS setting at a dead port before each test, so a test without a fake can't reach
  // an OBS that happens to run on this machine.
  void SetUp() override {
    CoreRoutesTest::SetUp();
    point_obs_at(unused_port());
  }
  // The fake takes a port and is destroyed on return, after the port number was read. That leaves
  // a number which was free a moment ago and has no listener.
  static std::uint16_t unused_port() {
    obs::testing::FakeObs gone([](const std::string&, const json::Value&) { return obs::testing::FakeReply{}; });
    return gone.port();
  }
  // Writes the setting straight into the store. A failed ASSERT in here leaves only this helper,
  // so the calling test goes on with the failure recorded.
  void point_obs_at(std::uint16_t port) {
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})"));
  }
  // Unlike call(), keeps the response headers, which the export tests need. Curl writes headers
  // and body to the same output, and the first blank line parts them.
  Download download(const std::string& path) {
    const std::string cmd = "curl -s -S --max-time 30 -D - -o - -H " +
                            shell_quoted("Authorization: Bearer " + server_.shared->sessions.token()) + " " +
                            shell_quoted(base_ + "/api/v1" + path);
    const auto out = testing::run_command(cmd).output;
    Download d;
    const auto split = out.find("\r\n\r\n");
    if (split == std::string::npos) return d;
    d.head = out.substr(0, split);
    // Header names may come in either case, so the whole block is lowered, values included.
    // Expected texts must therefore be lower case too.
    for (char& c : d.head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    d.body = out.substr(split + 4);
    // Reads the number after the first space: in "http/1.1 200 ok" that space is at index 8, so
    // atoi starts at index 9 and stops after 200.
    d.status = std::atoi(d.head.c_str() + d.head.find(' ') + 1);
    return d;
  }
  // Counts up to 100 markers. A failed read also gives 0, so a check for 0 alone doesn't prove
  // that the store could be read.
  std::size_t stored() {
    auto all = store::list_markers_since(engine_->store(), 0, 100);
    return all ? all->size() : 0;
  }
};

TEST_F(MarkerRoutesTest, ADroppedMarkerIsManualAndItsLabelIsCheckedAsSent) {
  struct Case {
    const char* body;
    const char* label;  // stored, or nullptr for a refusal
  };
  const std::string two_hundred(200, 'x');
  const std::string cases_200 = R"({"label":")" + two_hundred + R"("})";
  // 200 letters and a space make 201 characters. The trimmed label would fit, so a refusal shows
  // that the check runs before trimming.
  const std::string cases_201 = R"({"label":")" + two_hundred + R"( "})";
  // The "kind" sent with " Big raid " is ignored, as the check for "manual" below shows. The two
  // control characters aren't blanks: they survive trimming, so the "Marker" default isn't used,
  // yet the stored label ends up empty.
  const Case cases[] = {{"{}", "Marker"},
                        {R"({"label":null})", "Marker"},
                        {R"({"label":"   "})", "Marker"},
                        {R"({"label":" Big raid ","kind":"tip"})", "Big raid"},
                        {R"({"label":"\u0001\u0002"})", ""},
                        {cases_200.c_str(), two_hundred.c_str()},
                        {cases_201.c_str(), nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto a = call("POST", "/moments/markers", c.body);
    if (c.label == nullptr) {
      EXPECT_EQ(a.status, 400);
      EXPECT_EQ(message(a), "label: 200 characters at most.");
      continue;
    }
    ASSERT_EQ(a.status, 201) << a.text;
    EXPECT_EQ(a.body["label"], c.label);
    EXPECT_EQ(a.body["kind"], "manual");
    EXPECT_EQ(a.body["clip"], false);
    EXPECT_TRUE(a.body["offset_ms"].is_null());
    EXPECT_TRUE(a.body["platform"].is_null());
  }
  // A repeated key and a number in place of text are both refused while the body is read, so
  // neither adds a marker.
  EXPECT_EQ(call("POST", "/moments/markers", R"({"label":"a","label":"b"})").status, 400);
  EXPECT_EQ(call("POST", "/moments/markers", R"({"label":5})").status, 400);
  // Seven cases less the one refusal leave six.
  EXPECT_EQ(stored(), 6u);

  const auto listed = call("GET", "/moments/markers");
  ASSERT_EQ(listed.status, 200) << listed.text;
  ASSERT_EQ(listed.body.size(), 6u);
  // The list keeps the order of dropping: index 3 is the fourth case, and the refused one came
  // last.
  EXPECT_EQ(listed.body[3]["label"], "Big raid");
  // 3'600'000 ms is one hour ahead, far enough that a slow run can't turn it into the past.
  EXPECT_EQ(call("GET", "/moments/markers?since=" + std::to_string(base::now_unix_ms() + 3'600'000)).status, 400);

  // Without the Studio scope the key is refused before anything is stored.
  const std::string key = api_key({core::ApiKeyScope::Alerts});
  EXPECT_EQ(call("POST", "/moments/markers", "{}", key).status, 403);
  EXPECT_EQ(stored(), 6u);
}

TEST_F(MarkerRoutesTest, DeletingTellsABadIdFromAMissingMarker) {
  const auto made = call("POST", "/moments/markers", "{}");
  const auto id = std::to_string(made.body["id"].get<std::int64_t>());
  // Zero, a negative number and a word fail as ids and get the code "not_found". An id that is
  // well formed but has no row gets "marker_not_found", so clients can tell the two apart.
  for (const char* bad : {"0", "-4", "abc"}) {
    const auto a = call("DELETE", std::string("/moments/markers/") + bad);
    EXPECT_EQ(a.status, 404) << bad;
    EXPECT_EQ(code(a), "not_found") << bad;
    EXPECT_EQ(message(a), "That marker doesn't exist.");
  }
  const auto deleted = call("DELETE", "/moments/markers/" + id);
  EXPECT_EQ(deleted.status, 204);
  EXPECT_EQ(deleted.text, "");
  // Deleting the same id twice must read like deleting one that was never there.
  for (const std::string& gone : {id, std::string("99999")}) {
    const auto a = call("DELETE", "/moments/markers/" + gone);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(code(a), "marker_not_found");
    EXPECT_EQ(a.body["error"]["hint"], "Reload the list; it may have been deleted.");
  }
}

TEST_F(MarkerRoutesTest, TheExportIsAFileOfTodayInEachFormat) {
  // The leading equals sign would make a spreadsheet treat the label as a formula, and the quotes
  // need escaping in CSV, so one label tests both.
  ASSERT_EQ(call("POST", "/moments/markers", R"({"label":"=SUM(A1) \"x\""})").status, 201);
  const std::string today = base::utc_date_text(base::now_unix_ms());

  const auto csv = download("/moments/markers/export");
  ASSERT_EQ(csv.status, 200) << csv.head;
  EXPECT_NE(csv.head.find("content-type: text/csv; charset=utf-8"), std::string::npos) << csv.head;
  EXPECT_NE(csv.head.find("content-disposition: attachment; filename=\"corvalith-markers-" + today + ".csv\""),
            std::string::npos)
      << csv.head;
  EXPECT_NE(csv.head.find("cache-control: no-store"), std::string::npos) << csv.head;
  // An apostrophe goes before the equals sign and each inner quote is doubled. The offset and
  // platform cells stay empty for a marker dropped without a stream. Only the start is compared,
  // since the row ends in a time the test can't know.
  EXPECT_TRUE(csv.body.starts_with("timecode,offset_seconds,kind,label,platform,clip,unix_ms\n,,manual,\"'=SUM(A1) "
                                   "\"\"x\"\"\",,no,"))
      << csv.body;

  const auto txt = download("/moments/markers/export?format=txt");
  // The plain list keeps the label as typed, with dashes in place of the missing offset.
  EXPECT_EQ(txt.body, "--:--:--  =SUM(A1) \"x\"\n");
  EXPECT_NE(txt.head.find("corvalith-markers-" + today + ".txt"), std::string::npos);

  struct Refusal {
    std::string query;
    std::string message;
  };
  // Formats are case-sensitive, so CSV is refused. An empty since is an error too, not the same as
  // leaving it out.
  const Refusal refusals[] = {
      {"?format=CSV", "format: csv, txt or youtube."},
      {"?format=youtube", "YouTube needs at least 3 chapters, 10 seconds apart; this stream has 1. Scene changes and "
                          "big moments make them."},
      {"?since=" + std::to_string(base::now_unix_ms() + 3'600'000), "since: a time in Unix milliseconds, not in the future."},
      {"?since=", "since: a time in Unix milliseconds, not in the future."},
      {"?since=-1&format=CSV", "since: a time in Unix milliseconds, not in the future."},  // the time is checked first
  };
  for (const auto& r : refusals) {
    const auto a = call("GET", "/moments/markers/export" + r.query);
    EXPECT_EQ(a.status, 400) << r.query;
    EXPECT_EQ(message(a), r.message) << r.query;
    EXPECT_TRUE(a.body["error"]["hint"].is_null()) << r.query;
  }
}

TEST_F(MarkerRoutesTest, AClipOnTheStudioSavesTheReplayAndDropsAClipMarker) {
  auto host = std::make_shared<show::testing::StageHost>(show::testing::kShowCollection);
  // The test keeps its own share of the host, so it can read the save counter after the engine has
  // used it.
  engine::set_studio_host(*engine_, host);
  const auto saved = call("POST", "/obs/replay/save", "{}");
  ASSERT_EQ(saved.status, 201) << saved.text;
  EXPECT_EQ(saved.body["saved"], true);
  // The Studio names no file, so path is null although the replay was saved.
  EXPECT_TRUE(saved.body["path"].is_null());
  EXPECT_EQ(saved.body["marker"]["kind"], "clip");
  EXPECT_EQ(saved.body["marker"]["label"], "Clip saved");
  EXPECT_EQ(saved.body["marker"]["clip"], true);
  EXPECT_EQ(host->saves.load(), 1);

  std::string wide;
  // Counting bytes would refuse this label at 400; counting characters lets it through at exactly
  // 200.
  for (int i = 0; i < 200; ++i) wide += "\xc3\xa9";  // 200 characters, 400 bytes
  EXPECT_EQ(call("POST", "/obs/replay/save", R"({"label":"   "})").body["marker"]["label"], "Clip saved");
  EXPECT_EQ(call("POST", "/obs/replay/save", R"({"label":")" + wide + R"("})").body["marker"]["label"], wide);
  // The leading space brings the count to 201, so the request is refused before a replay is saved.
  const auto long_one = call("POST", "/obs/replay/save", R"({"label":" )" + wide + R"("})");
  EXPECT_EQ(long_one.status, 400);
  EXPECT_EQ(message(long_one), "label: 200 characters at most.");
  // Three saves: the plain call, the blank label and the wide one. The refused label adds neither
  // a save nor a marker.
  EXPECT_EQ(host->saves.load(), 3);
  EXPECT_EQ(stored(), 3u);
}

TEST_F(MarkerRoutesTest, AClipOnObsNamesItsFileAndAStoppedReplayBufferSavesNothing) {
  // Atomic because the fake's handler reads them while the test changes them, and declared before
  // the fake so that they outlive it.
  std::atomic<bool> running = false;
  std::atomic<bool> tells_path = true;
  obs::testing::FakeObs obs([&](const std::string& type, const json::Value&) -> obs::testing::FakeReply {
    // The number is the status the fake gives the request. While running is false the 501 must
    // come out of the route as 422 with "replay buffer isn't running".
    if (type == "SaveReplayBuffer") return running ? obs::testing::FakeReply{100} : obs::testing::FakeReply{501};
    if (type == "GetLastReplayBufferReplay") {
      if (!tells_path) return {600};
      return {100, json::Value{{"savedReplayPath", "/obs/r.mkv"}}};
    }
    return {100, json::Value::object()};
  });

  // The setting still names the dead port and no Studio host is set, so there is nothing to save
  // from and the answer is 409.
  const auto nowhere = call("POST", "/obs/replay/save", "{}");
  EXPECT_EQ(nowhere.status, 409);
  EXPECT_EQ(code(nowhere), "studio_stopped");

  point_obs_at(obs.port());
  const auto stopped = call("POST", "/obs/replay/save", "{}");
  EXPECT_EQ(stopped.status, 422);
  EXPECT_EQ(code(stopped), "obs_refused");
  EXPECT_NE(message(stopped).find("replay buffer isn't running"), std::string::npos) << stopped.text;
  // The marker must depend on the save: a refused one leaves none on the timeline.
  EXPECT_EQ(stored(), 0u);

  running = true;
  const auto named = call("POST", "/obs/replay/save", R"({"label":" Save! "})");
  ASSERT_EQ(named.status, 201) << named.text;
  EXPECT_EQ(named.body["path"], "/obs/r.mkv");
  EXPECT_EQ(named.body["marker"]["label"], "Save!");
  tells_path = false;
  // Here the save works and only the question about the file fails. The clip still counts, so the
  // answer stays 201 with a null path and its marker is stored.
  const auto unnamed = call("POST", "/obs/replay/save", "{}");
  ASSERT_EQ(unnamed.status, 201) << unnamed.text;
  EXPECT_TRUE(unnamed.body["path"].is_null());
  EXPECT_EQ(stored(), 2u);
}

}  // namespace
}  // namespace corvalith::server
