/*
 * Drives the automatic encoder configuration's routes through the fixture's call and compares
 * status and text. The idle view is held against the served schema, then a table of refused posts
 * is walked, and a cancel with nothing running closes the test. None of the table's posts is
 * accepted, so the state must still be idle at the end.
 */
#include "server/routes/studio/outputs/auto_config_routes.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "server/routes/studio/studio_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

TEST_F(StudioRoutesTest, AutoConfigAnswersItsViewAndItsRefusals) {
  const auto idle = call("GET", "/studio/engine/auto-config");
  ASSERT_EQ(idle.status, 200) << idle.text;
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "AutoConfigView", idle.text));
  EXPECT_EQ(json::parse_value(idle.text).value()["state"], "idle");

  struct Case {
    std::string_view path, body;
    int status;
    std::string_view says;
  };
  // Two kinds of 400 are told apart by their text. A max_seconds of -1 or 2.5 doesn't fit the
  // member's type and gets the reader's message, while 36 reads well and gets the range rule. A
  // label alone doesn't count as settings, and keep and undo answer 409 because nothing has been
  // applied.
  const Case cases[] = {
      {"/studio/engine/auto-config/benchmark", R"({"mode":"Stream"})", 400, "mode: stream or record."},
      {"/studio/engine/auto-config/benchmark", R"({"fps_preference":120})", 400, "fps_preference: 30 or 60."},
      {"/studio/engine/auto-config/benchmark", R"({"max_seconds":36})", 400, "max_seconds: 2 to 35."},
      {"/studio/engine/auto-config/benchmark", R"({"max_seconds":-1})", 400, "A field is missing or wrong"},
      {"/studio/engine/auto-config/benchmark", R"({"max_seconds":2.5})", 400, "A field is missing or wrong"},
      {"/studio/engine/auto-config/apply", R"({"scale":"big"})", 400, "A field is missing or wrong: scale"},
      {"/studio/engine/auto-config/apply", R"({"label":"x"})", 400, "Run the benchmark or provide settings to apply."},
      {"/studio/engine/auto-config/apply", R"({"fps":59})", 400, "fps: 24, 25, 30, 48, 50, 60 or 120."},
      {"/studio/engine/auto-config/keep", "", 409, "There are no newly applied settings waiting to be kept."},
      {"/studio/engine/auto-config/undo", "", 409, "There are no applied settings to undo."},
  };
  for (const auto& c : cases) {
    const auto r = call("POST", std::string(c.path), std::string(c.body));
    EXPECT_EQ(r.status, c.status) << c.path << " " << c.body << " " << r.text;
    EXPECT_TRUE(r.text.contains(c.says)) << r.text;
  }
  // Cancelling when nothing runs is no error: it answers 200 with the idle view.
  const auto cancelled = call("POST", "/studio/engine/auto-config/cancel");
  EXPECT_EQ(cancelled.status, 200) << cancelled.text;
  EXPECT_EQ(json::parse_value(cancelled.text).value()["state"], "idle");
}

}  // namespace
}  // namespace corvalith::server
