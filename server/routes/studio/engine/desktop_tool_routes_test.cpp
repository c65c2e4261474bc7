// The desktop tool routes over the real server: what fails a check never
// reaches the Studio, what passes reaches it as the desktop should get it
// (a web address normalised), and the Studio's answers and sentences come back
// as the page reads them.
#include "server/routes/studio/engine/desktop_tool_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

TEST_F(StudioRoutesTest, APickFileRequestIsCheckedThenAnsweredAsThePath) {
  struct Case {
    std::string body;
    int status;
    std::string message;  // empty: the dialog opened
  };
  std::string accents;
  // The letter is two bytes in UTF-8, so this is 1001 characters but 2002 bytes.
  for (int i = 0; i < 1001; ++i) accents += "\xC3\xA9";
  // The filter is tried on both sides of its limit, 2000 bytes taken and 2001 refused. The kind is
  // matched by exact case, so "File" fails just as the unknown "open" does.
  const std::vector<Case> cases = {
      {R"({"kind":"file"})", 200, ""},
      {R"x({"kind":"files","filter":"Recordings (*.mkv *.mp4)"})x", 200, ""},
      {R"({"kind":"folder","filter":")" + std::string(2000, 'a') + "\"}", 200, ""},
      {R"({"kind":"File"})", 400, "kind: file, files, save or folder."},
      {R"({"kind":"open"})", 400, "kind: file, files, save or folder."},
      {R"({"kind":"save","filter":")" + std::string(2001, 'a') + "\"}", 400, "filter: at most 2000 characters."},
      // The limit counts bytes: 1001 two-byte letters are over it.
      {R"({"kind":"save","filter":")" + accents + "\"}", 400, "filter: at most 2000 characters."},
  };
  for (const auto& c : cases) {
    // The recorded calls are cleared for each case, so asked() below tells what this request alone
    // caused.
    host_->script([](StudioScript& s) {
      s.calls.clear();
      s.answer = "/home/me/clip.mkv";
    });
    const auto a = call("POST", "/studio/engine/pick-file", c.body);
    EXPECT_EQ(a.status, c.status) << c.body.substr(0, 60) << " " << a.text;
    if (c.message.empty()) {
      EXPECT_EQ(a.body, (json::Value{{"path", "/home/me/clip.mkv"}}));
      // The dialog must open once: a second call would put another window in front of the user.
      EXPECT_EQ(host_->asked().size(), 1U);
    } else {
      EXPECT_EQ(code(a), "invalid");
      EXPECT_EQ(message(a), c.message);
      // The 400 alone wouldn't show where the request stopped; the empty list shows the Studio was
      // never asked.
      EXPECT_TRUE(host_->asked().empty());
    }
  }
  // A dialog closed without a choice is no failure.
  host_->script([](StudioScript& s) { s.answer = nullptr; });
  const auto closed = call("POST", "/studio/engine/pick-file", R"({"kind":"files"})");
  EXPECT_EQ(closed.status, 200) << closed.text;
  EXPECT_EQ(closed.body, (json::Value{{"path", nullptr}}));

  // The host's own sentence must reach the page unchanged. The status is checked by its class
  // alone, so a 400 and a 422 would both pass.
  host_->script([](StudioScript& s) { s.refuse = "The file dialog closed without an answer."; });
  const auto lost = call("POST", "/studio/engine/pick-file", R"({"kind":"file"})");
  EXPECT_EQ(lost.status / 100, 4) << lost.text;
  EXPECT_EQ(message(lost), "The file dialog closed without an answer.");

  // Comes last because the earlier steps need the scripted host. The body is valid, so the missing
  // Studio is what gets refused.
  without_studio();
  const auto away = call("POST", "/studio/engine/pick-file", R"({"kind":"file"})");
  EXPECT_EQ(away.status, 422);
  EXPECT_EQ(code(away), "studio_unavailable");
}

TEST_F(StudioRoutesTest, AWebWindowGetsTheTrimmedNameAndTheNormalisedAddress) {
  struct Case {
    std::string name;
    std::string url;
    std::string opened;  // what the Studio is asked; empty: refused with `message`
    std::string message;
  };
  const std::string hundred(100, 'n');
  const std::string long_path = "https://a.example/" + std::string(4096 - 18, 'p');
  // The accepted cases change one thing each way: case, a default port and dot segments go, while
  // port 8443 and the query stay. A letter or a leading space added to the longest address makes
  // 4097 bytes, and the space counts because the length is taken before trimming. The rest fail on
  // their scheme, an empty host or having no scheme at all.
  const std::vector<Case> cases = {
      {"  Chat  ", "https://chat.example/pop", "Chat https://chat.example/pop", ""},
      {"Feed", "http://Feed.EXAMPLE", "Feed http://feed.example/", ""},
      {"Feed", "HTTPS://feed.example:443/a/../b", "Feed https://feed.example/b", ""},
      {"Feed", " https://feed.example:8443/x?y=1 ", "Feed https://feed.example:8443/x?y=1", ""},
      {hundred, "https://a.example/", hundred + " https://a.example/", ""},
      {"Long", long_path, "Long " + long_path, ""},
      {"   ", "https://a.example/", "", "name: 1 to 100 characters."},
      {hundred + "n", "https://a.example/", "", "name: 1 to 100 characters."},
      {"Long", long_path + "p", "", "url: a web address starting with https://."},
      {"Long", " " + long_path, "", "url: a web address starting with https://."},
      {"Ftp", "ftp://files.example/", "", "url: a web address starting with https://."},
      {"Mail", "mailto:me@example.com", "", "url: a web address starting with https://."},
      {"File", "file:///etc/passwd", "", "url: a web address starting with https://."},
      {"Nohost", "https:///path", "", "url: a web address starting with https://."},
      {"Relative", "/app/", "", "url: a web address starting with https://."},
  };
  for (const auto& c : cases) {
    host_->script([](StudioScript& s) {
      s.calls.clear();
      s.answer = nullptr;
    });
    // Built as a JSON value so the names and addresses are escaped by the writer, not pasted into
    // the text.
    const json::Value body{{"name", c.name}, {"url", c.url}};
    const auto a = call("POST", "/studio/engine/web-window", json::value_to_text(body));
    if (c.opened.empty()) {
      EXPECT_EQ(a.status, 400) << c.url.substr(0, 60) << " " << a.text;
      EXPECT_EQ(message(a), c.message) << c.url.substr(0, 60);
      EXPECT_TRUE(host_->asked().empty()) << c.url.substr(0, 60);
    } else {
      EXPECT_EQ(a.status, 200) << c.url.substr(0, 60) << " " << a.text;
      EXPECT_EQ(a.body, (json::Value{{"ok", true}}));
      // The whole list is compared, so this is both what the Studio was asked and proof that it
      // was asked once. The fake records the command, the name and the address with a space
      // between them.
      EXPECT_EQ(host_->asked(), std::vector<std::string>{"open_web_window " + c.opened}) << c.url.substr(0, 60);
    }
  }
  struct Refusal {
    std::string sentence;
    int status;
    std::string code;
  };
  // The request is the same for both, so the status and code follow from the sentence the host
  // refuses with: a bad address is the caller's 400, a window that failed to open is a 422.
  const Refusal refusals[] = {
      {"That address isn't a web page.", 400, "studio_not_web_page"},
      {"The window didn't open: no display.", 422, "studio_failed"},
  };
  for (const auto& r : refusals) {
    host_->script([&](StudioScript& s) { s.refuse = r.sentence; });
    const auto a = call("POST", "/studio/engine/web-window", R"({"name":"Chat","url":"https://chat.example/"})");
    EXPECT_EQ(a.status, r.status) << a.text;
    EXPECT_EQ(code(a), r.code);
  }
}

TEST_F(StudioRoutesTest, ScreenAccessMonitoringAndReplaySavePassTheStudiosAnswersOn) {
  struct Case {
    std::string method;
    std::string path;
    std::string asked;
    json::Value answer;
  };
  // Each row gives a route, the command the Studio must be asked by it, and an answer. The answers
  // are objects and an array of different forms, which shows that the reply doesn't depend on the
  // members.
  const std::vector<Case> cases = {
      {"GET", "/studio/engine/screen-access", "screen_access", json::Value{{"granted", true}}},
      {"POST", "/studio/engine/screen-access/fix", "fix_screen_access", json::Value{{"granted", true}}},
      {"GET", "/studio/engine/monitoring", "monitoring_devices", json::Value::array({json::Value{{"id", "default"}}})},
      {"POST", "/studio/engine/replay/save", "save_replay_buffer", json::Value{{"file", "/rec/Replay.mkv"}}},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& s) {
      s.calls.clear();
      s.answer = c.answer;
    });
    const auto a = call(c.method, c.path);
    EXPECT_EQ(a.status, 200) << c.path << " " << a.text;
    // Equal as a whole: an added wrapper or a dropped member would fail here.
    EXPECT_EQ(a.body, c.answer) << c.path;
    EXPECT_EQ(host_->asked(), std::vector<std::string>{c.asked}) << c.path;
  }
  // A host refusal with a code and hint of its own: the sentence about the replay buffer becomes
  // studio_replay_off, and the hint tells the user where to turn it on.
  host_->script([](StudioScript& s) { s.refuse = "The replay buffer is off: turn it on first."; });
  const auto off = call("POST", "/studio/engine/replay/save");
  EXPECT_EQ(off.status, 422) << off.text;
  EXPECT_EQ(code(off), "studio_replay_off");
  EXPECT_EQ(off.body["error"]["hint"], "Turn on Replay buffer in Studio, Go live (the menu beside Record).");
}

TEST_F(StudioRoutesTest, AnApiKeyCantFixScreenAccess) {
  // The host is ready to grant, so if the key got through, the reply would be a 200 and the call
  // would be recorded.
  host_->script([](StudioScript& s) { s.answer = json::Value{{"granted", true}}; });
  // StudioControl is a scope over the Studio and still isn't enough for this route. The key is
  // turned away before the host is asked.
  const auto a = call("POST", "/studio/engine/screen-access/fix", "", api_key({core::ApiKeyScope::StudioControl}));
  EXPECT_EQ(a.status / 100, 4) << a.text;
  EXPECT_TRUE(host_->asked().empty());
}

}  // namespace
}  // namespace corvalith::server
