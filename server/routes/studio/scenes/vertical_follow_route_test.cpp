// Asking the vertical canvas to follow or stop over the real server: the engine
// checks the request before the Studio sees it, and the Studio's refusals come
// back as their error records.
#include "server/routes/studio/scenes/vertical_follow_route.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

// Each case sends one body and checks both sides: the reply, and what the scripted Studio was
// asked. A good body must reach the Studio exactly once; a refused one must not reach it at all.
TEST_F(StudioRoutesTest, AFollowRequestIsCheckedBeforeTheStudioSeesIt) {
  struct Case {
    std::string body;
    std::optional<std::string> asked;  // the Studio's request; none: 400 with `refused`
    std::string refused;
  };
  const std::string kPair = "scene and item: both to follow a face, neither to stop.";
  const std::string kScene = "scene: a vertical scene's name, 1 to 100 characters on one line.";
  // The expected requests are compared as text, so their members stand in alphabetical order
  // however the body ordered them, and null members are left out. A body may also be an array,
  // filled in by position: [" Tall\r",2,null] is scene, item and what. The name's length is tried
  // on both sides of the limit, 100 letters passing and 101 refused.
  const Case cases[] = {
      {"{}", "{}", ""},
      {R"({"scene":null,"item":null})", "{}", ""},
      {R"({"what":"action"})", R"({"what":"action"})", ""},
      // The name goes as sent: it is trimmed for the check alone.
      {R"({"scene":" Tall ","item":0,"what":"face"})", R"({"item":0,"scene":" Tall ","what":"face"})", ""},
      {R"([" Tall\r",2,null])", R"({"item":2,"scene":" Tall\r"})", ""},
      {"{\"scene\":\"" + std::string(100, 'a') + "\",\"item\":1}",
       "{\"item\":1,\"scene\":\"" + std::string(100, 'a') + "\"}", ""},
      {R"({"item":3})", std::nullopt, kPair},
      {R"({"scene":"Tall","item":null})", std::nullopt, kPair},
      {R"({"scene":"   ","item":1})", std::nullopt, kScene},
      {"{\"scene\":\"" + std::string(101, 'a') + "\",\"item\":1}", std::nullopt, kScene},
      {R"({"scene":"Ta\nll","item":1})", std::nullopt, kScene},
      {R"({"scene":"Tall","item":-1})", std::nullopt, "item: an item id in that scene."},
      {R"({"what":"Face"})", std::nullopt, "what: face or action."},
      // The body reader refuses these before any rule runs.
      {R"({"scene":"   ","item":1,"zoom":2})", std::nullopt, ""},
      {R"({"scene":"Tall","item":1.5})", std::nullopt, ""},
  };
  const json::Value off{{"on", false}, {"scene", nullptr}, {"item", nullptr},
                        {"found", false}, {"face", false}, {"what", nullptr}};
  for (const auto& c : cases) {
    // The host is shared by the cases, so the recorded calls are cleared each time; otherwise a
    // refused case would find earlier requests in asked().
    host_->script([&](StudioScript& s) {
      s.calls.clear();
      s.answer = off;
    });
    const auto a = call("PUT", "/studio/engine/vertical/follow", c.body);
    if (c.asked) {
      EXPECT_EQ(a.status, 200) << c.body << " " << a.text;
      EXPECT_EQ(a.body, off) << c.body;
      EXPECT_EQ(host_->asked(), std::vector<std::string>{"set_vertical_follow " + *c.asked}) << c.body;
      continue;
    }
    EXPECT_EQ(a.status, 400) << c.body << " " << a.text;
    EXPECT_EQ(a.body["error"]["code"], "invalid") << c.body;
    // An empty `refused` marks a body the reader turned down, and then just the start of the
    // message is checked. The case with both a blank scene and an unknown zoom gets the reader's
    // message, which shows that the reader comes first.
    if (!c.refused.empty()) {
      EXPECT_EQ(a.body["error"]["message"], c.refused) << c.body;
      EXPECT_EQ(a.body["error"]["hint"], nullptr) << c.body;
    } else {
      EXPECT_TRUE(a.body["error"]["message"].get<std::string>().starts_with("A field is missing or wrong: "))
          << c.body << " " << a.text;
    }
    EXPECT_TRUE(host_->asked().empty()) << c.body;
  }
}

// The scripted Studio refuses with a plain sentence. The status, code and hint depend on which
// sentence it is, while the sentence itself comes back unchanged as the message.
TEST_F(StudioRoutesTest, TheStudiosFollowRefusalsBecomeTheirRecords) {
  struct Case {
    std::string sentence;
    int status;
    std::string code, hint;
  };
  const Case cases[] = {
      {"Following your face works on a Mac for now.", 422, "studio_failed", "Check the settings and try again."},
      {"Start the Studio first.", 409, "studio_stopped", "Press Start in Studio, Go live."},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& s) { s.refuse = c.sentence; });
    const auto a = call("PUT", "/studio/engine/vertical/follow", R"({"scene":"Tall","item":4})");
    EXPECT_EQ(a.status, c.status) << a.text;
    EXPECT_EQ(a.body["error"]["code"], c.code);
    EXPECT_EQ(a.body["error"]["message"], c.sentence);
    EXPECT_EQ(a.body["error"]["hint"], c.hint);
  }
  // With no Studio at all, even the plain stop request {}, accepted in the test above, is answered
  // 422 with a code of its own.
  without_studio();
  const auto a = call("PUT", "/studio/engine/vertical/follow", "{}");
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(a.body["error"]["code"], "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
