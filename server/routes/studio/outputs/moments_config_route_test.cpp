/*
 * Covers the moments settings from refusal to storage and access. Each change is looked at in
 * three places: the reply, the settings the engine has in force and the stored document. They must
 * agree after an accepted change, and the last two must stay as they were after a refused one.
 */
#include "server/routes/studio/outputs/moments_config_route.hpp"

#include <string>

#include <gtest/gtest.h>

#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

class MomentsConfigRouteTest : public CoreRoutesTest {
 protected:
  // The document as stored, or "none".
  std::string stored() {
    // The result wraps an optional, so there are two ways to have no document: the read failed or
    // nothing was saved. Both come out as "none".
    auto doc = engine::get_setting<core::MomentsConfig>(engine_->store(), engine::StudioMomentsSetting::key);
    if (!doc || !*doc) return "none";
    return json::to_text(**doc);
  }
};

TEST_F(MomentsConfigRouteTest, EachMemberIsCheckedByTheKindInForceThenByTheRules) {
  struct Case {
    std::string body;
    std::string message;
  };
  // The type is checked before the range, and the texts show which one answered. A volume of 150
  // fits the type and meets the range rule, while 300 gets the same type message as 5.5. Null is
  // not a way to clear a member: it is refused as the wrong type.
  const Case refused[] = {
      {R"({"volume":150})", "volume: 0 to 100."},
      {R"({"volume":300})", "volume: must be a whole number of 0 or more."},
      {R"({"volume":5.5})", "volume: must be a whole number of 0 or more."},
      {R"({"raid_viewers":2000000})", "big_gift_value: that number is too big."},
      {R"({"big_sub_gift":1001})", "big_gift_value: that number is too big."},
      {R"({"big_tip":-1})", "big_tip: 0 to 100,000,000."},
      {R"({"sound":"Chime"})", "sound: use chime, coin, bell or none."},
      {R"({"sound":5})", "sound: must be text."},
      {R"({"markers":"yes"})", "markers: must be true or false."},
      {R"({"markers":null})", "markers: must be true or false."},
      {R"({"spike_factor":1})", "spike_factor: 2 to 10 times the usual speed."},
      {R"({"spike_min":4})", "spike_min: 5 to 500 messages."},
      // Two wrong members: the one whose name sorts first is named.
      {R"({"volume":"x","sound":1})", "sound: must be text."},
  };
  for (const auto& c : refused) {
    const auto a = call("PUT", "/moments/config", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(code(a), "invalid") << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
    EXPECT_TRUE(a.body["error"]["hint"].is_null()) << c.body;
  }
  // The store and the settings in force are checked apart, since a refused change must leave both
  // alone.
  EXPECT_EQ(stored(), "none") << "a refused change saves nothing";
  EXPECT_EQ(engine_->studio().moments(), core::MomentsConfig{});

  // An array never becomes a patch, so the reader's message answers and no member is named by the
  // rules.
  const auto bad = call("PUT", "/moments/config", R"(["volume"])");
  EXPECT_EQ(bad.status, 400);
  EXPECT_TRUE(message(bad).starts_with("A field is missing or wrong: ")) << bad.text;
}

TEST_F(MomentsConfigRouteTest, AChangeIsStoredPutInForceAndAnsweredWhole) {
  const auto empty = call("PUT", "/moments/config", "{}");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, json::to_value(core::MomentsConfig{})) << "an empty change answers what is in force";

  // The unknown member colour is dropped without a refusal and the three known ones are taken
  // together. The spike_min of 500 is the top of its range, so the limit is inclusive.
  const auto a = call("PUT", "/moments/config", R"({"volume":50,"colour":"red","spike_min":500,"sound":"bell"})");
  ASSERT_EQ(a.status, 200) << a.text;
  core::MomentsConfig want;
  want.volume = 50;
  want.spike_min = 500;
  want.sound = "bell";
  EXPECT_EQ(a.body, json::to_value(want));
  EXPECT_FALSE(a.body.contains("colour"));
  EXPECT_EQ(engine_->studio().moments(), want);
  // Both sides are written by the same JSON writer, so comparing them as text is exact.
  EXPECT_EQ(stored(), json::to_text(want));

  // A later change starts from what the first one left.
  const auto b = call("PUT", "/moments/config", R"({"markers":false})");
  // Only markers changes in the expected value: the volume of 50, the spike_min of 500 and the
  // bell must survive a patch that doesn't name them.
  want.markers = false;
  EXPECT_EQ(b.body, json::to_value(want));
  // One above the limit. The check after it shows that the earlier change is still in force, not
  // the defaults.
  EXPECT_EQ(call("PUT", "/moments/config", R"({"volume":101})").status, 400);
  EXPECT_EQ(engine_->studio().moments(), want);
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "MomentsConfig", b.text));
}

TEST_F(MomentsConfigRouteTest, KeysNeedStudioControl) {
  // The empty patch is acceptable in itself, so the 403 can only come from the key's scope; the
  // same body with StudioControl answers 200.
  EXPECT_EQ(call("PUT", "/moments/config", "{}", api_key({core::ApiKeyScope::ReadOnly})).status, 403);
  EXPECT_EQ(call("PUT", "/moments/config", "{}", api_key({core::ApiKeyScope::StudioControl})).status, 200);
  // A paired device with the owner role may change them.
  RemoteCall c{"PUT", "/api/v1/moments/config", {{"content-type", "application/json"}}, R"({"volume":10})", "phone",
               "owner"};
  // The remote gateway takes the full path with /api/v1 and a role in place of an API key.
  const auto reply = run(server_.remote_gateway->call(std::move(c)));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(engine_->studio().moments().volume, 10);
}

}  // namespace
}  // namespace corvalith::server
