/*
 * These tests check the text variables an event yields, the alert rendered from a rule's
 * variation, and the redrawing of that alert with a design's look. Events come from two small
 * helpers, so an expected text can be traced to a name or number given in the test. The design
 * test renders an alert first and then applies the look to it, because apply_design_variation
 * changes an existing alert in place.
 */
#include <gtest/gtest.h>

#include "core/alerts/choice/variation_choice.hpp"
#include "core/alerts/playing/alert_render.hpp"

namespace corvalith::core {
namespace {

// The display name and the login differ on purpose: "Cap" gets the login "login_Cap", so a mix-up
// of {name} and {user} would show.
Actor named(std::string name) {
  Actor a;
  a.display_name = name;
  a.login = "login_" + name;
  return a;
}

// Kick is not RenderedAlert's default platform, which is Twitch, so an alert that failed to take
// over the event's platform would be noticed.
Event event(EventKind k) {
  Event e;
  e.id = "ev1";
  e.platform = Platform::Kick;
  e.kind = std::move(k);
  return e;
}

TEST(AlertRender, TemplateVariables) {
  auto raid = alert_template_vars(event(kind::Raid{named("Cap"), 1}));
  EXPECT_EQ(raid["viewers_text"], "1 viewer");
  EXPECT_EQ(raid["amount"], "1");
  EXPECT_EQ(raid["user"], "login_Cap");
  EXPECT_EQ(raid["platform"], "Kick");
  EXPECT_EQ(alert_template_vars(event(kind::Raid{named("Cap"), 0}))["viewers_text"], "0 viewers");

  // There is no gifter at first, and the key must then be absent, not present with an empty text.
  // Setting gifted_by below makes it appear with the gifter's display name.
  kind::Subscription sub{named("Sub"), Tier{tier::Tier2{}}, 1, {}, {}};
  auto s = alert_template_vars(event(sub));
  EXPECT_EQ(s["months_text"], "1 month");
  EXPECT_EQ(s["tier"], "Tier 2");
  EXPECT_FALSE(s.contains("gifter"));
  sub.gifted_by = named("Santa");
  EXPECT_EQ(alert_template_vars(event(sub))["gifter"], "Santa");

  auto bits = alert_template_vars(event(kind::PlatformGift{named("B"), PlatformValue{ValueUnit{}, 1500}, {}}));
  // The amount stays plain digits, while the value is grouped by thousands and carries its unit,
  // which turns singular at 1.
  EXPECT_EQ(bits["amount"], "1500");
  EXPECT_EQ(bits["value"], "1,500 bits");
  EXPECT_EQ(alert_template_vars(event(kind::PlatformGift{named("B"), PlatformValue{ValueUnit{}, 1}, {}}))["unit"], "bit");
  // A viewer count has no actor and adds nothing of its own. Comparing the whole map also catches
  // a stray variable that a lookup by key would miss.
  EXPECT_EQ(alert_template_vars(event(kind::ViewerCount{5})), (TemplateValues{{"platform", "Kick"}}));
  EXPECT_EQ(tier_display_name(Tier{tier::Level{"x", "Gold member"}}), "Gold member");
}

TEST(AlertRender, RuleAlert) {
  AlertRule rule;
  rule.id = "follows";
  Variation v = default_variation("follows-default", "{name} followed! {name|upper}");
  v.body = "{note} {flag} {obj} {name}";
  // The four fields cover different cases in the body. A text default can be replaced by a given
  // value, a toggle is written as "true", and an object has no text, which leaves the two spaces
  // in "given true  Ann". A field called "name" loses to the event's own {name}.
  v.fields = {CustomField{"note", "Note", FieldType::Text, json::Value("hey"), {}, {}, {}},
              CustomField{"flag", "Flag", FieldType::Toggle, json::Value(true), {}, {}, {}},
              CustomField{"obj", "Obj", FieldType::Text, json::Value::object(), {}, {}, {}},
              CustomField{"name", "Name", FieldType::Text, json::Value("FIELD"), {}, {}, {}}};
  v.field_values = {{"note", json::Value("given")}};
  // Both numbers lie outside what an alert may have: 200 ms is raised to 1,000 and a volume of 150
  // is lowered to 100.
  v.duration_ms = 200;
  v.volume = 150;
  v.tts = true;
  Event e = event(kind::Follow{named("Ann")});
  e.origin = EventOrigin::Test;
  RenderedAlert a = render_rule_alert("al1", rule, v, e);
  EXPECT_EQ(a.title, "Ann followed! ANN");
  EXPECT_EQ(a.body, "given true  Ann");
  EXPECT_EQ(a.duration_ms, 1'000u);
  EXPECT_EQ(a.volume, 100u);
  EXPECT_EQ(a.tts_text, a.body);
  EXPECT_TRUE(a.test);
  EXPECT_EQ(a.kind, "follow");
  EXPECT_EQ(a.platform, Platform::Kick);
  EXPECT_EQ(a.event_id, "ev1");
  EXPECT_EQ(a.rule_id, "follows");
  EXPECT_EQ(a.custom, std::nullopt);

  // The same variation is used again with its own HTML turned on. A body of blanks leaves nothing
  // to speak, so tts_text is none although tts is still set.
  v.custom_enabled = true;
  v.body = "   ";
  v.duration_ms = 90'000;
  // The 2,500 letters are cut to 2,000 in the variables handed to custom HTML, but the title keeps
  // them all.
  Event long_name = event(kind::Follow{named(std::string(2'500, 'x'))});
  a = render_rule_alert("al2", rule, v, long_name);
  EXPECT_EQ(a.duration_ms, 60'000u);
  EXPECT_EQ(a.tts_text, std::nullopt);
  ASSERT_TRUE(a.custom);
  // Fields and variables travel in separate maps, so here the field "name" keeps its own value
  // beside the event's name.
  EXPECT_EQ(a.custom->fields.at("name"), json::Value("FIELD"));
  EXPECT_EQ(a.custom->vars.at("name").size(), 2'000u);
  EXPECT_EQ(a.title.substr(0, 2'500), std::string(2'500, 'x'));
}

TEST(AlertRender, DesignLook) {
  AlertRule rule;
  rule.id = "r";
  Variation v = default_variation("v", "plain title");
  Event e = event(kind::GiftBatch{named("Ann"), Tier{tier::Tier1{}}, 50});
  RenderedAlert a = render_rule_alert("a", rule, v, e);

  Design d;
  d.id = "molten";
  d.branded = true;
  DesignVariation dv;
  dv.id = "dv";
  dv.look.title = "{name} gifted {count_text}";
  dv.look.body = "thanks!";
  dv.look.media = MediaSlot{MediaKind::Emblem, std::string("https://x/y.png"), {}};
  dv.look.sound.ref = "asset:sounds/a.ogg";
  dv.look.sound.volume = 130;
  dv.look.duration_ms = 100;
  dv.look.css = ".a{}";
  apply_design_variation(a, d, EventKey::Gift, dv, e);
  EXPECT_EQ(a.title, "Ann gifted 50 subs");
  EXPECT_EQ(a.body, "thanks!");
  EXPECT_EQ(a.image, std::nullopt);  // an emblem shows no picture
  EXPECT_EQ(a.sound, std::nullopt);  // a library reference is no address
  EXPECT_EQ(a.volume, 100u);
  EXPECT_EQ(a.duration_ms, 1'000u);
  EXPECT_EQ(a.layout, "design");
  EXPECT_EQ(a.css, ".a{}");
  ASSERT_TRUE(a.design);
  EXPECT_EQ(a.design->design_id, "molten");
  EXPECT_TRUE(a.design->branded);
  EXPECT_EQ(a.design->event_key, EventKey::Gift);
  EXPECT_FLOAT_EQ(a.design->intensity, 1.5f);
  // Filled-in values are marked as highlighted and the template's literal text is not. Joined in
  // order, the parts give the plain title.
  EXPECT_EQ(a.design->title_parts, (std::vector<TextPart>{{"Ann", true}, {" gifted ", false}, {"50 subs", true}}));

  // A fresh alert is used, so nothing can be left over from the first drawing. The library
  // reference gives no image, and the second call on the same alert then puts the video's address
  // there.
  dv.look.media = MediaSlot{MediaKind::Image, std::string("asset:pics/a.png"), {}};
  RenderedAlert b = render_rule_alert("b", rule, v, e);
  apply_design_variation(b, d, EventKey::Gift, dv, e);
  EXPECT_EQ(b.image, std::nullopt);
  dv.look.media = MediaSlot{MediaKind::Video, std::string("https://cdn/x.webm"), {}};
  apply_design_variation(b, d, EventKey::Gift, dv, e);
  EXPECT_EQ(b.image, "https://cdn/x.webm");

  v.custom_enabled = true;
  RenderedAlert custom = render_rule_alert("c", rule, v, e);
  // The copy lets one comparison show that no member changes when the alert has custom HTML.
  const RenderedAlert before = custom;
  apply_design_variation(custom, d, EventKey::Gift, dv, e);
  EXPECT_EQ(custom, before);
}

}  // namespace
}  // namespace corvalith::core
