// The theme routes on the real server at 127.0.0.1, called with curl: what
// each answers before a theme is in OBS, and the refusals of a put's body
// and design before OBS is reached.
#include "server/routes/show/obs_theme_routes.hpp"

#include <gtest/gtest.h>

#include "engine/designs/builtin_designs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"

namespace corvalith::server {
namespace {

class ObsThemeRoutesTest : public CoreRoutesTest {};

TEST_F(ObsThemeRoutesTest, BeforeAnyThemeTheViewIsNullAndTheTakeOutRefuses) {
  const auto view = call("GET", "/obs/theme");
  EXPECT_EQ(view.status, 200);
  // The raw text is compared, so the answer has to be a JSON null and not an empty body.
  EXPECT_EQ(view.text, "null");
  const auto out = call("DELETE", "/obs/theme");
  // Taking out a theme that isn't there is refused, so the caller learns that nothing was changed.
  EXPECT_EQ(out.status, 404);
  EXPECT_EQ(code(out), "no_theme_in_obs");
  EXPECT_EQ(message(out), "Corvalith hasn't put a theme into OBS.");
  EXPECT_EQ(out.body["error"]["hint"], "Put a theme into OBS from Designs first.");
}

TEST_F(ObsThemeRoutesTest, APutIsRefusedForItsBodyOrDesignBeforeOBSIsReached) {
  // A built-in design with alert content: it exists, so it is found, but it isn't a theme and is
  // refused for that.
  core::Design alert;
  alert.id = "builtin.plain";
  alert.name = "Plain";
  alert.built_in = true;
  alert.content = core::AlertContent{};
  engine_->builtin_designs().replace({alert});
  struct Case {
    std::string path;
    std::string body;
    int status;
    std::string code;
    // An empty prefix matches any message, so the row for the unknown design checks only its
    // status and code.
    std::string message;  // a prefix
  };
  // The first four rows send a faulty body for a design that would be refused as well, and get the
  // error of the body: it is decoded before the design is looked at. An extra member counts as
  // wrong, and so does text after the closing brace. The blank and the empty body pass that step
  // and fail on the design, just like the valid plan.
  const Case cases[] = {
      {"/designs/builtin.plain/obs", R"({"prefix":"P","screens":[],"extra":1})", 400, "invalid",
       "A field is missing or wrong: "},
      {"/designs/builtin.plain/obs", R"({"screens":[]})", 400, "invalid", "A field is missing or wrong: "},
      {"/designs/builtin.plain/obs", "{", 400, "invalid", "The request isn't valid JSON."},
      {"/designs/builtin.plain/obs", R"({"prefix":"P","screens":[]} x)", 400, "invalid", "The request isn't valid JSON."},
      {"/designs/builtin.plain/obs", " \n ", 400, "invalid",
       "design: only a theme can be put into OBS; use Add to OBS on an overlay instead."},
      {"/designs/builtin.plain/obs", R"({"prefix":"P","screens":[]})", 400, "invalid",
       "design: only a theme can be put into OBS; use Add to OBS on an overlay instead."},
      {"/designs/builtin.plain/obs", "", 400, "invalid",
       "design: only a theme can be put into OBS; use Add to OBS on an overlay instead."},
      {"/designs/nothing/obs", "", 404, "not_found", ""},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    EXPECT_EQ(code(a), c.code) << c.body;
    EXPECT_TRUE(message(a).starts_with(c.message)) << message(a);
  }
}

}  // namespace
}  // namespace corvalith::server
