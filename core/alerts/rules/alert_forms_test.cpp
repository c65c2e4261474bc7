// The written forms of alert rules and their parts: animations, conditions,
// custom fields and variations.
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/alerts/rules/alert_rule.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Reads the text as a T and writes it back, or gives the error with its position. One string
// comparison thus covers both what is accepted and how it is written.
template <class T>
std::string outcome(std::string_view text) {
  auto r = json::from_text<T>(text);
  return r ? json::to_text(*r) : "error: " + json::to_text(r.error());
}

// Without the position: union members are read after their object is taken in.
template <class T>
std::string message(std::string_view text) {
  // Without a position in the text, find gives npos and substr keeps the whole of it, so a
  // successful result normally passes through unchanged.
  std::string o = outcome<T>(text);
  return o.substr(0, o.find(" at line "));
}

// The wanted text is either the form written back or an error that starts with "error: ".
struct Case {
  std::string_view text;
  std::string_view want;
};

TEST(AlertForms, Anim) {
  // A missing text_delay_ms is written as 0, while a text_loop of "none" is left out. An animation
  // may also come as an array in member order, and a name as {"pop":null}. The array of three
  // fails with length 4, not 3: text_loop in fourth place may be missing, so reading stops only at
  // in_ms. "float" is a loop but not a text animation, so the same word passes in one member and
  // fails in the other.
  const Case cases[] = {
      {R"({"in":"fade","out":"fade","text":"none","in_ms":400,"out_ms":400})",
       R"({"in":"fade","out":"fade","text":"none","in_ms":400,"out_ms":400,"text_delay_ms":0})"},
      {R"({"in":"fade","out":"fade","text":"none","text_loop":"none","in_ms":1,"out_ms":2})",
       R"({"in":"fade","out":"fade","text":"none","in_ms":1,"out_ms":2,"text_delay_ms":0})"},
      {R"({"in":"fade","out":"fade","text":"none","text_loop":"halo","in_ms":1,"out_ms":2,"text_delay_ms":5})",
       R"({"in":"fade","out":"fade","text":"none","text_loop":"halo","in_ms":1,"out_ms":2,"text_delay_ms":5})"},
      {R"(["zoom","fade","wave","none",300,300])",
       R"({"in":"zoom","out":"fade","text":"wave","in_ms":300,"out_ms":300,"text_delay_ms":0})"},
      {R"({"in":{"pop":null},"out":"zip","text":"wave","text_loop":"float","in_ms":4294967295,"out_ms":0})",
       R"({"in":"pop","out":"zip","text":"wave","text_loop":"float","in_ms":4294967295,"out_ms":0,"text_delay_ms":0})"},
      {R"(["zoom","fade","wave"])", "error: invalid length 4, expected struct Anim with 7 elements at line 1 column 22"},
      {R"({"in":"sink","out":"fade","text":"none","in_ms":1,"out_ms":1})",
       "error: unknown variant `sink`, expected one of `none`, `fade`, `rise`, `drop`, `slide_left`, `slide_right`, `zoom`, `pop`, `bounce`, `flip`, `wipe`, `magnet`, `slam`, `elastic`, `bolt`, `glitch`, `portal`, `shatter`, `pour`, `flip_shine`, `confetti_pop`, `dash`, `neon` at line 1 column 12"},
      {R"({"in":"fade","out":"fade","text":"float","in_ms":1,"out_ms":1})",
       "error: unknown variant `float`, expected one of `none`, `wave`, `wiggle`, `bounce`, `pop`, `type`, `glow`, `cascade`, `pop_wave`, `decode`, `shine`, `neon`, `rgb`, `stretch`, `spin`, `slice`, `flow`, `liquid`, `fade_up`, `zoom_in`, `flip_in`, `slide_in`, `word_rise` at line 1 column 40"},
      {R"({"in":"fade","out":"fade","text":"none","in_ms":350.5,"out_ms":1})",
       "error: invalid type: floating point `350.5`, expected u32 at line 1 column 53"},
      {R"({"in":"fade","out":"fade","text":"none","in_ms":1})", "error: missing field `out_ms` at line 1 column 50"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<Anim>(c.text), c.want) << c.text;
}

TEST(AlertForms, Condition) {
  // The type may stand anywhere in the object, and members the type doesn't know are dropped, as
  // with the value of is_gifted. In an array the type comes first and isn't counted, so
  // ["amount_at_least",5] has length 1 of 2. There the currency must be given, though an object
  // may leave it out. A repeated member is an error even when both values agree.
  const Case cases[] = {
      {R"({"type":"amount_at_least","value":5})", R"({"type":"amount_at_least","value":5.0,"currency":null})"},
      {R"({"value":5,"currency":"USD","type":"amount_below"})", R"({"type":"amount_below","value":5.0,"currency":"USD"})"},
      {R"({"type":"is_gifted","value":5})", R"({"type":"is_gifted"})"},
      {R"({"type":"all","of":[]})", R"({"type":"all","of":[]})"},
      {R"({"type":"tier_at_least","tier":0})", R"({"type":"tier_at_least","tier":0})"},
      {R"({"type":"any","of":[{"type":"platform_is","platform":"kick"},{"type":"all","of":[{"type":"has_message"}]}]})",
       R"({"type":"any","of":[{"type":"platform_is","platform":"kick"},{"type":"all","of":[{"type":"has_message"}]}]})"},
      {R"(["tier_is",2])", R"({"type":"tier_is","tier":2})"},
      {R"(["amount_below",10,"EUR"])", R"({"type":"amount_below","value":10.0,"currency":"EUR"})"},
      {R"({"type":"amount_at_least","value":"5"})", "error: invalid type: string \"5\", expected f64"},
      {R"({"type":"amount_at_least","currency":"USD"})", "error: missing field `value`"},
      {R"({"type":"tier_at_least","tier":256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"type":"tier_at_least","tier":-1})", "error: invalid value: integer `-1`, expected u8"},
      {R"({"type":"tier_at_least","tier":2.5})", "error: invalid type: floating point `2.5`, expected u8"},
      {R"({"type":"Is_gifted"})",
       "error: unknown variant `Is_gifted`, expected one of `amount_at_least`, `amount_below`, `tier_at_least`, `tier_is`, `months_at_least`, `platform_is`, `is_gifted`, `has_message`, `message_contains`, `all`, `any`"},
      {R"({"type":"is_gifted","type":"is_gifted"})", "error: duplicate field `type`"},
      {R"({"type":"amount_below","value":1,"value":2})", "error: duplicate field `value`"},
      {R"(["amount_at_least",5])", "error: invalid length 1, expected struct variant Condition::AmountAtLeast with 2 elements"},
      {R"([])", "error: missing field `type`"},
      {R"("tier_is")", "error: invalid type: string \"tier_is\", expected internally tagged enum Condition"},
  };
  for (const auto& c : cases) EXPECT_EQ(message<Condition>(c.text), c.want) << c.text;

  // The search has to go down through both groups to find tier_is. A tier_at_least inside a group
  // doesn't count as one.
  auto nested = json::from_text<Condition>(R"({"type":"any","of":[{"type":"all","of":[{"type":"tier_is","tier":1}]}]})");
  ASSERT_TRUE(nested);
  EXPECT_TRUE(condition_uses_tier_is(*nested));
  EXPECT_FALSE(condition_uses_tier_is(Condition{condition::Any{{Condition{condition::TierAtLeast{1}}}}}));
}

// These are the members a variation can't do without. Others, such as weight, css and anim, are
// left out so that the tests can see their defaults.
constexpr std::string_view kRequired =
    R"("id":"v","name":"Big","priority":0,"title":"t","body":"b","volume":70,"duration_ms":5000,"tts":false,"layout":"stack")";

// The extra members go after the required ones, with a comma only when there are some. Repeating a
// required member here makes a duplicate, so the volume of 256 below is refused for that and not
// for its size.
std::string variation(std::string_view extra) {
  return "{" + std::string(kRequired) + (extra.empty() ? "" : ",") + std::string(extra) + "}";
}

TEST(AlertForms, Variation) {
  // With nothing extra, the weight is 1 and the animation is the variation's default with a text
  // delay of 150. That differs from an animation given without a delay, which gets 0.
  EXPECT_EQ(outcome<Variation>(variation("")),
            R"({"id":"v","name":"Big","condition":null,"priority":0,"weight":1,"title":"t","body":"b","image":null,"sound":null,"volume":70,"duration_ms":5000,"tts":false,"layout":"stack","css":"","anim":{"in":"fade","out":"fade","text":"none","in_ms":400,"out_ms":350,"text_delay_ms":150},"custom_enabled":false,"html":"","fields":[],"field_values":{}})");
  // Accepted rows give just the part of the output that matters. Unknown members such as hint are
  // dropped, field_values come out sorted with "B" before "b", and a whole number in min is
  // written as 1.0. A default stands in for a missing member but not for null, so anim, fields and
  // field_values refuse null. A field as an array needs its first three items: ["k","L"] stops at
  // length 2, while ["k","L","color"] is enough.
  const Case cases[] = {
      {R"("condition":{"type":"is_gifted"},"field_values":{"b":1,"B":[true]},"fields":[{"key":"k","label":"L","type":"text","hint":"x"}])",
       R"("fields":[{"key":"k","label":"L","type":"text","default":null}],"field_values":{"B":[true],"b":1}})"},
      {R"("fields":[["k","L","color"],{"key":"n","label":"N","type":{"number":null},"min":1,"max":2.5,"options":["a"]}])",
       R"("fields":[{"key":"k","label":"L","type":"color","default":null},{"key":"n","label":"N","type":"number","default":null,"min":1.0,"max":2.5,"options":["a"]}],)"},
      {R"("condition":{})", "error: missing field `type`"},
      {R"("condition":{"type":4})", "error: invalid type: integer `4`, expected variant identifier"},
      {R"("volume":256)", "error: duplicate field `volume`"},
      {R"("anim":null)", "error: invalid type: null, expected struct Anim"},
      {R"("anim":{})", "error: missing field `in`"},
      {R"("fields":null)", "error: invalid type: null, expected a sequence"},
      {R"("field_values":null)", "error: invalid type: null, expected a map"},
      {R"("fields":[["k","L"]])", "error: invalid length 2, expected struct CustomField with 7 elements"},
      {R"("fields":[{"key":"k","label":"L","type":"Number"}])",
       "error: unknown variant `Number`, expected one of `text`, `number`, `color`, `toggle`, `select`"},
      {R"("fields":[{"key":"k","label":"L","type":"number","min":"1"}])", "error: invalid type: string \"1\", expected f64"},
  };
  for (const auto& c : cases) {
    const std::string o = message<Variation>(variation(c.text));
    // Errors must match exactly, but an accepted form has only to contain the wanted part.
    if (c.want.starts_with("error: ")) {
      EXPECT_EQ(o, c.want) << c.text;
    } else {
      EXPECT_NE(o.find(c.want), std::string::npos) << c.text << "\n" << o;
    }
  }
  struct Number {
    std::string_view member;
    std::string_view want;
  };
  // These rows try the edges of the number types: 255 fits a volume and -1 doesn't, and 2147483648
  // is one more than an i32 holds. A whole number written as 5000.0 is still refused where an
  // integer is expected.
  const Number numbers[] = {
      {R"("priority":-1)", "ok"},
      {R"("priority":2147483648)", "error: invalid value: integer `2147483648`, expected i32"},
      {R"("volume":255)", "ok"},
      {R"("volume":-1)", "error: invalid value: integer `-1`, expected u8"},
      {R"("volume":80.5)", "error: invalid type: floating point `80.5`, expected u8"},
      {R"("duration_ms":5000.0)", "error: invalid type: floating point `5000`, expected u32"},
      {R"("tts":"true")", "error: invalid type: string \"true\", expected a boolean"},
      {R"("tts":null)", "error: invalid type: null, expected a boolean"},
  };
  for (const auto& n : numbers) {
    std::string text = variation("");
    // The member is replaced inside the required ones instead of added, since adding it would give
    // a duplicate error. The key includes its colon, and the old value ends at the next comma or
    // brace, so "volume":70 becomes "volume":-1. This works because the members used are all in
    // kRequired and their values there hold no comma or brace.
    const auto key = n.member.substr(0, n.member.find(':') + 1);
    const auto at = text.find(key);
    const auto end = text.find_first_of(",}", at);
    text.replace(at, end - at, n.member);
    const std::string o = message<Variation>(text);
    // An accepted text is shortened to "ok", since these rows are about whether the value is taken
    // and not how it is written.
    EXPECT_EQ(o.starts_with("error: ") ? o : "ok", n.want) << text;
  }
  // Several required members are missing here, and the first in member order is the one reported.
  EXPECT_EQ(message<Variation>(R"({"name":"x"})"), "error: missing field `id`");
  // Twelve items reach as far as tts, so the layout in thirteenth place is missing. The array
  // below adds it and is accepted, with the rest taking their defaults.
  EXPECT_EQ(message<Variation>(R"(["v","n",null,0,1,"t","b",null,null,70,5000,false])"),
            "error: invalid length 12, expected struct Variation with 19 elements");
  auto arr = json::from_text<Variation>(R"(["v","n",null,0,1,"t","b",null,null,70,5000,false,"stack"])");
  ASSERT_TRUE(arr) << json::to_text(arr.error());
  // The default animation also applies when a variation is read from an array.
  EXPECT_EQ(arr->anim, kVariationDefaultAnim);
}

TEST(AlertForms, AlertRule) {
  const std::string v = variation("");
  // The note is unknown and is passed over. Platforms and interrupt are left out to show that they
  // become an empty list and false.
  auto rule = json::from_text<AlertRule>(R"({"id":"r","name":"R","enabled":true,"kinds":["tip"],"note":1,"variations":[)" + v + "]}");
  ASSERT_TRUE(rule) << json::to_text(rule.error());
  EXPECT_TRUE(rule->platforms.empty());
  EXPECT_FALSE(rule->interrupt);
  const std::string text = json::to_text(*rule);
  // Reading back what was written must give an equal rule, so a member lost on the way would be
  // caught if its value differs from its default.
  EXPECT_EQ(*json::from_text<AlertRule>(text), *rule);
  // Going through a json::Value sorts the members by name, which puts "enabled" first, ahead of
  // "id".
  EXPECT_EQ(json::value_to_text(json::to_value(*rule)).substr(0, 11), R"({"enabled":)");

  EXPECT_EQ(message<AlertRule>(R"({"id":"r","name":"R","kinds":[],"variations":[]})"), "error: missing field `enabled`");
  EXPECT_EQ(message<AlertRule>(R"({"id":"r","enabled":true,"variations":[]})"), "error: missing field `name`");
  // Platform names are read in small letters only, so the capital in "Twitch" makes it unknown.
  EXPECT_EQ(message<AlertRule>(R"({"id":"r","name":"R","enabled":true,"kinds":[],"variations":[],"platforms":["Twitch"]})"),
            "error: unknown variant `Twitch`, expected one of `twitch`, `youtube`, `kick`, `facebook`, `tips`, `corvalith`");
  EXPECT_EQ(message<AlertRule>(R"({"id":"r","name":"R","enabled":true,"kinds":[],"variations":[],"interrupt":null})"),
            "error: invalid type: null, expected a boolean");
  // Four items give length 5, because platforms in fifth place may be missing and reading goes on
  // to the required variations.
  EXPECT_EQ(message<AlertRule>(R"(["r","R",true,[]])"), "error: invalid length 5, expected struct AlertRule with 7 elements");
}

TEST(AlertForms, RuleErrorTexts) {
  struct Text {
    RuleError error;
    std::string_view want;
  };
  // Errors about one look name it in quotes, so the user can tell which of a rule's looks is
  // meant. PassedOn gives its text unchanged, as that already says where the problem is.
  // CustomHtmlProblem puts its text after "custom HTML", so the text must read as the rest of that
  // sentence.
  const Text texts[] = {
      {rule_error::NoKinds{}, "the rule needs at least one event type"},
      {rule_error::BadKind{"chat_message"}, "'chat_message' isn't an event type that can show an alert"},
      {rule_error::TooManyLooks{}, "a rule can have up to 20 looks"},
      {rule_error::NoDefaultLook{}, "the rule needs a default look (a variation without a condition)"},
      {rule_error::UnknownToken{"Big", "foo"}, "variation 'Big': unknown token '{foo}'"},
      {rule_error::BadDuration{"Big"}, "variation 'Big': duration must be 1 to 60 seconds"},
      {rule_error::CustomHtmlTooLong{"Big"}, "variation 'Big': custom HTML can be up to 20000 characters"},
      {rule_error::PassedOn{"variation 'Big'.css: no @import"}, "variation 'Big'.css: no @import"},
      {rule_error::CustomHtmlProblem{"Big", "has a tag that never closes"},
       "variation 'Big': custom HTML has a tag that never closes"},
  };
  for (const auto& t : texts) EXPECT_EQ(rule_validation_error_fmt(t.error), t.want);
}

}  // namespace
}  // namespace corvalith::core
