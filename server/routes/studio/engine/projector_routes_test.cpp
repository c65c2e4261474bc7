// The projector routes over the real server: a request that passes its checks
// reaches the Studio's open_projector and its number comes back with 201; a
// request that fails one never reaches the Studio; the close-all asks
// close_projectors and answers 204.
#include "server/routes/studio/engine/projector_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

TEST_F(StudioRoutesTest, AProjectorRequestIsCheckedBeforeTheStudioOpensIt) {
  struct Case {
    std::string body;
    int status;
    std::string message;  // empty: opened
  };
  const std::string long_name(101, 'a');
  const std::vector<Case> cases = {
      {R"({"what":"program"})", 201, ""},
      {R"({"what":"program","name":null,"screen":32,"on_top":true})", 201, ""},
      {R"({"what":"source","name":")" + std::string(100, 'a') + "\"}", 201, ""},
      {R"({"what":"multiview"})", 201, ""},
      {R"({"what":"File"})", 400, "what: program, source or multiview."},
      // The "what" check comes first.
      {R"({"what":"scene","name":"Main"})", 400, "what: program, source or multiview."},
      {R"({"what":"program","name":"Main"})", 400, "name: only for what = source."},
      {R"({"what":"multiview","name":"Main"})", 400, "name: only for what = source."},
      {R"({"what":"source"})", 400, "name: the scene or source to show."},
      {R"({"what":"source","name":" Main"})", 400, "name: 1 to 100 letters on one line."},
      {R"({"what":"source","name":")" + long_name + "\"}", 400, "name: 1 to 100 letters on one line."},
      {R"({"what":"source","name":"Ma\u0007in"})", 400, "name: 1 to 100 letters on one line."},
      {R"({"what":"program","screen":33})", 400, "screen: one from the list of displays."},
  };
  for (const auto& c : cases) {
    host_->script([](StudioScript& s) {
      s.calls.clear();
      s.answer = json::Value{{"id", 7}};
    });
    const auto a = call("POST", "/studio/engine/projectors", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    const auto asked = host_->asked();
    if (c.message.empty()) {
      EXPECT_EQ(a.body, (json::Value{{"id", 7}})) << c.body;
      ASSERT_EQ(asked.size(), 1U) << c.body;
      EXPECT_EQ(asked[0].rfind("open_projector ", 0), 0U) << asked[0];
    } else {
      EXPECT_EQ(a.body["error"]["code"], "invalid") << c.body;
      EXPECT_EQ(a.body["error"]["message"], c.message) << c.body;
      EXPECT_FALSE(a.body["error"].contains("hint") && !a.body["error"]["hint"].is_null()) << c.body;
      EXPECT_TRUE(asked.empty()) << c.body;
    }
  }
}

TEST_F(StudioRoutesTest, TheRequestReachesTheStudioAsSent) {
  host_->script([](StudioScript& s) { s.answer = json::Value{{"id", 1}}; });
  const auto a = call("POST", "/studio/engine/projectors", R"({"what":"source","name":"Main","screen":2,"extra":1})");
  ASSERT_EQ(a.status, 201) << a.text;
  const auto asked = host_->asked();
  ASSERT_EQ(asked.size(), 1U);
  for (const std::string part : {"\"what\":\"source\"", "\"name\":\"Main\"", "\"screen\":2", "\"on_top\":false"}) {
    EXPECT_NE(asked[0].find(part), std::string::npos) << asked[0];
  }
}

TEST_F(StudioRoutesTest, ProjectorRoutesPassTheStudiosAnswersOn) {
  struct Refusal {
    std::string sentence;
    int status;
    std::string code;
  };
  const Refusal refusals[] = {
      {"Start the Studio first.", 409, "studio_stopped"},
      {"The projector's window couldn't be made.", 422, "studio_failed"},
  };
  for (const auto& r : refusals) {
    host_->script([&](StudioScript& s) { s.refuse = r.sentence; });
    const auto a = call("POST", "/studio/engine/projectors", R"({"what":"program"})");
    EXPECT_EQ(a.status, r.status) << a.text;
    EXPECT_EQ(a.body["error"]["code"], r.code);
    EXPECT_EQ(a.body["error"]["message"], r.sentence);
  }
  host_->script([](StudioScript& s) {
    s.refuse.reset();
    s.calls.clear();
    s.answer = nullptr;
  });
  const auto closed = call("DELETE", "/studio/engine/projectors");
  EXPECT_EQ(closed.status, 204) << closed.text;
  EXPECT_EQ(host_->asked(), std::vector<std::string>{"close_projectors"});

  host_->script([](StudioScript& s) { s.answer = json::Value{{"id", 3}}; });
  const auto opened = call("POST", "/studio/engine/projectors", R"({"what":"program"})");
  const auto refused = call("POST", "/studio/engine/projectors", R"({"what":"program","name":"x"})");
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()),
                                              {{"StudioProjectorOpened", opened.text}, {"ApiError", refused.text}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");

  without_studio();
  for (const auto& [method, body] : {std::pair{"POST", R"({"what":"program"})"}, std::pair{"DELETE", ""}}) {
    const auto a = call(method, "/studio/engine/projectors", body);
    EXPECT_EQ(a.status, 422) << method;
    EXPECT_EQ(a.body["error"]["code"], "studio_unavailable") << method;
  }
}

}  // namespace
}  // namespace corvalith::server
