// A shortcut field's capture over the real server: the Studio host is told at
// once, and no failure but the body's reaches the page.
#include "server/routes/studio/engine/hotkey_capture_route.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

TEST_F(StudioRoutesTest, ACaptureTellsTheStudioAndAnswersNoContent) {
  struct Case {
    std::string body;
    int status;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {R"({"on":true,"field":"record"})", 204, {"capture_hotkey on"}},
      {"[false]", 204, {"capture_hotkey off"}},
      {R"({"on":"true"})", 400, {}},
      {"{}", 400, {}},
  };
  for (const auto& c : cases) {
    host_->script([](StudioScript& s) { s.calls.clear(); });
    const auto a = call("POST", "/studio/engine/keys/capture", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    if (c.status == 204) {
      EXPECT_EQ(a.text, "") << c.body;
    } else {
      EXPECT_EQ(code(a), "invalid") << c.body;
    }
    EXPECT_EQ(host_->asked(), c.asked) << c.body;
  }
  without_studio();
  const auto a = call("POST", "/studio/engine/keys/capture", R"({"on":true})");
  EXPECT_EQ(a.status, 204) << a.text;
}

}  // namespace
}  // namespace corvalith::server
