// The bot module routes on the real server at 127.0.0.1, called with curl: a
// patch one module deep, its refusals in module and member order, and nothing
// stored or put in force by a refused one.
#include "server/routes/core/bot_modules_routes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

// Adds a look into the store, so the tests can tell what was saved from what is in force.
class BotModulesRoutesTest : public CoreRoutesTest {
 protected:
  // Gives the saved settings as JSON text. A read error and a document never saved both come back
  // as "none".
  std::string stored() {
    auto doc = engine::get_setting<core::ModulesConfig>(engine_->store(), engine::StudioModulesSetting::key);
    if (!doc || !*doc) return "none";
    return json::to_text(**doc);
  }
};

// Follows two patches in a row and compares the answer, the settings in force and, after the
// first, the stored document with one expected value.
TEST_F(BotModulesRoutesTest, APatchChangesOnlyTheMembersItNames) {
  const auto read = call("GET", "/modules");
  ASSERT_EQ(read.status, 200) << read.text;
  // Before anything is saved, the route answers the built-in defaults.
  EXPECT_EQ(read.body, json::to_value(core::ModulesConfig{}));
  EXPECT_TRUE(read.text.starts_with(R"({"dice":{"enabled":true},"duel":{"accept_s":60,)")) << "in name order: " << read.text;

  const auto empty = call("PUT", "/modules", "{}");
  ASSERT_EQ(empty.status, 200) << empty.text;
  // An empty patch changes no member, so the text must match the first read exactly.
  EXPECT_EQ(empty.text, read.text);
  EXPECT_EQ(stored(), json::to_text(core::ModulesConfig{})) << "an empty patch stores the settings again";

  // Carries a member and a module that don't exist, "colour" and "nope". They are passed over
  // without a refusal, even though "nope" isn't an object.
  const auto a = call("PUT", "/modules",
                      R"({"roulette":{"win_percent":30,"colour":"red"},"dice":{"enabled":false},"nope":5,)"
                      R"("duel":{"accept_s":300},"shoutout":{"template":"Follow {target}!"}})");
  ASSERT_EQ(a.status, 200) << a.text;
  // Starts from the defaults, so a member the patch didn't name and the route changed anyway would
  // show as a difference.
  core::ModulesConfig want;
  want.roulette.win_percent = 30;
  want.dice.enabled = false;
  want.duel.accept_s = 300;
  // The member is called "template" in JSON and template_text in the struct.
  want.shoutout.template_text = "Follow {target}!";
  EXPECT_EQ(a.body, json::to_value(want));
  EXPECT_EQ(engine_->studio().modules(), want);
  EXPECT_EQ(stored(), json::to_text(want));
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "ModulesConfig", a.text));

  // The next patch starts from what this one left; the limits themselves are taken.
  const auto b = call("PUT", "/modules", R"({"roulette":{"win_percent":99},"duel":{"accept_s":10}})");
  ASSERT_EQ(b.status, 200) << b.text;
  // The same expected value is carried on, so dice must still be off and the shoutout text kept.
  // 99 is the highest win_percent taken and 10 the lowest accept_s.
  want.roulette.win_percent = 99;
  want.duel.accept_s = 10;
  EXPECT_EQ(b.body, json::to_value(want));
  EXPECT_EQ(call("GET", "/modules").body, b.body);
}

// Sends one faulty patch after another to the same server and checks at the end that none of them
// left a trace.
TEST_F(BotModulesRoutesTest, RefusalsComeInKeyOrderAndChangeNothing) {
  // The rest of such a message is left open, so the cases using this compare its beginning alone.
  constexpr std::string_view kWrongType = "A setting has the wrong type: ";
  struct Case {
    std::string body;
    std::string message;  // ending in a space: the start of the message
  };
  // The cases run from wrong shapes, through numbers the setting's type can't hold, to values
  // outside the limits. A win_percent of 300 is refused as a wrong type while 100 gets the range
  // message, so typed reading comes before the limits.
  const Case refused[] = {
      {R"({"duel":true})", "duel: must be an object of settings."},
      {R"({"roulette":{"min_bet":"5"}})", "roulette.min_bet: must be a number."},
      {R"({"roulette":{"enabled":1}})", "roulette.enabled: must be true or false."},
      {R"({"shoutout":{"template":7}})", "shoutout.template: must be text."},
      // duel sorts before roulette.
      {R"({"roulette":{"min_bet":"5"},"duel":5})", "duel: must be an object of settings."},
      {R"({"roulette":{"min_bet":2.5}})", std::string(kWrongType)},
      {R"({"roulette":{"win_percent":300}})", std::string(kWrongType)},
      {R"({"duel":{"accept_s":-1}})", std::string(kWrongType)},
      {R"({"roulette":{"win_percent":0}})", "roulette.win_percent: between 1 and 99."},
      {R"({"roulette":{"win_percent":100}})", "roulette.win_percent: between 1 and 99."},
      {R"({"roulette":{"min_bet":500,"max_bet":100}})",
       "roulette: the smallest bet is at least 1 and no more than the biggest (up to 1,000,000,000)."},
      {R"({"roulette":{"min_bet":0}})",
       "roulette: the smallest bet is at least 1 and no more than the biggest (up to 1,000,000,000)."},
      {R"({"duel":{"max_bet":1000000001}})", "duel.max_bet: between 1 and 1,000,000,000."},
      {R"({"duel":{"accept_s":9}})", "duel.accept_s: between 10 and 300 seconds."},
      {R"({"duel":{"accept_s":301}})", "duel.accept_s: between 10 and 300 seconds."},
      {R"({"shoutout":{"template":"   "}})", "shoutout.template: write 1 to 300 characters."},
      {R"({"shoutout":{"template":"Hi {target"}})", "shoutout.template: a '{' at character "},
  };
  for (const auto& c : refused) {
    const auto a = call("PUT", "/modules", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(code(a), "invalid") << c.body;
    // A trailing space marks the expected text as a beginning; otherwise the message must match in
    // full.
    if (c.message.ends_with(' ')) {
      EXPECT_TRUE(message(a).starts_with(c.message)) << c.body << " " << a.text;
    } else {
      EXPECT_EQ(message(a), c.message) << c.body;
    }
    EXPECT_TRUE(a.body["error"]["hint"].is_null()) << c.body;
  }
  // Looked at after the whole loop, so one stray save by any case would show up here.
  EXPECT_EQ(stored(), "none") << "a refused change saves nothing";
  EXPECT_EQ(engine_->studio().modules(), core::ModulesConfig{});
  // An array fails in the body reader, before the modules are looked at, and so has a different
  // message.
  const auto array = call("PUT", "/modules", "[]");
  EXPECT_EQ(array.status, 400);
  EXPECT_TRUE(message(array).starts_with("A field is missing or wrong: ")) << array.text;
}

TEST_F(BotModulesRoutesTest, KeysNeedChat) {
  // An empty patch is a valid change, so the status here depends on the key's scope alone.
  EXPECT_EQ(call("PUT", "/modules", "{}", api_key({core::ApiKeyScope::GoLive})).status, 403);
  EXPECT_EQ(call("PUT", "/modules", "{}", api_key({core::ApiKeyScope::Chat})).status, 200);
  EXPECT_EQ(call("GET", "/modules", "", api_key({core::ApiKeyScope::ReadOnly})).status, 200);
}

}  // namespace
}  // namespace corvalith::server
