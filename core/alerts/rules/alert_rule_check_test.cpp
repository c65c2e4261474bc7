/*
 * Tests the rule and look checks through the texts they produce, so both the choice of error and
 * its wording are pinned. The cases start from sound_look, which passes, and change a little at a
 * time, so that the expected message can be traced to that change. Several cases hold two problems
 * on purpose, to fix the order in which they are reported. Limits are tried on both sides where
 * the edge matters.
 */
#include "core/alerts/rules/alert_rule_check.hpp"

#include <gtest/gtest.h>

#include "core/alerts/rules/alert_variation_check.hpp"

namespace corvalith::core {
namespace {

// A look that passes every check. Its id and name differ, so a message with 'Big' proves that the
// name is used as the label, not "Big-id". The id is built before the name is moved from.
Variation sound_look(std::string name = "Big") {
  Variation v;
  v.id = name + "-id";
  v.name = std::move(name);
  v.title = "{name} x{amount}";
  v.body = "{message}";
  v.volume = 70;
  v.duration_ms = 7000;
  v.layout = "stack";
  return v;
}

AlertRule rule_with(std::vector<std::string> kinds, std::vector<Variation> looks) {
  AlertRule r;
  r.id = "r";
  r.name = "R";
  r.enabled = true;
  r.kinds = std::move(kinds);
  r.variations = std::move(looks);
  return r;
}

// Gives "ok" or the error's text, so one string comparison covers both outcomes. The overload for
// a Variation skips the rule-level checks.
std::string check(const AlertRule& r) {
  auto e = validate_alert_rule(r);
  return e ? rule_validation_error_fmt(*e) : "ok";
}

std::string check(const Variation& v) {
  auto e = validate_alert_timing(v);
  return e ? rule_validation_error_fmt(*e) : "ok";
}

// The kind of condition doesn't matter here, since the rule check asks just whether there is one.
Variation with_condition(Variation v) {
  v.condition = Condition{condition::IsGifted{}};
  return v;
}

TEST(AlertRuleCheck, KindsLooksAndDefault) {
  EXPECT_EQ(check(rule_with({"tip"}, {sound_look()})), "ok");
  // The bad kind stands second, which shows that the check goes on past a valid first one.
  EXPECT_EQ(check(rule_with({"tip", "chat_message"}, {sound_look()})),
            "'chat_message' isn't an event type that can show an alert");
  EXPECT_EQ(check(rule_with({"Tip"}, {sound_look()})), "'Tip' isn't an event type that can show an alert");
  EXPECT_EQ(check(rule_with({""}, {sound_look()})), "'' isn't an event type that can show an alert");
  // The kinds are reported before any look problem.
  Variation loud = sound_look();
  loud.volume = 101;
  EXPECT_EQ(check(rule_with({}, {loud})), "the rule needs at least one event type");
  // With a valid kind the same look's volume is reported, so the line before really had two
  // problems to choose from.
  EXPECT_EQ(check(rule_with({"follow"}, {loud})), "variation 'Big': volume must be 0 to 100");

  // 19 looks with a condition and one default make 20, the most allowed. The next push_back makes
  // 21.
  std::vector<Variation> twenty(19, with_condition(sound_look()));
  twenty.push_back(sound_look());
  EXPECT_EQ(check(rule_with({"raid"}, twenty)), "ok");
  twenty.push_back(sound_look());
  EXPECT_EQ(check(rule_with({"raid"}, twenty)), "a rule can have up to 20 looks");
  EXPECT_EQ(check(rule_with({"raid"}, {with_condition(sound_look())})),
            "the rule needs a default look (a variation without a condition)");
  // No looks at all is reported as a missing default, not as a count problem.
  EXPECT_EQ(check(rule_with({"raid"}, {})), "the rule needs a default look (a variation without a condition)");
}

TEST(AlertRuleCheck, LookRangesAndTiming) {
  // The change is a plain function pointer, so its lambdas can't capture anything. An empty want
  // stands for a custom HTML refusal whose exact wording is left open.
  struct Case {
    void (*change)(Variation&);
    std::string_view want;
  };
  // The entrance and exit must add up to less than the duration: 3000 + 0 is refused at 3000 ms
  // and passes at 3001. A text delay of 7000 equals the duration of sound_look and is refused too.
  const Case cases[] = {
      {[](Variation& v) { v.duration_ms = 1000; }, "ok"},
      {[](Variation& v) { v.duration_ms = 60000; }, "ok"},
      {[](Variation& v) { v.duration_ms = 999; }, "variation 'Big': duration must be 1 to 60 seconds"},
      {[](Variation& v) { v.duration_ms = 60001; }, "variation 'Big': duration must be 1 to 60 seconds"},
      {[](Variation& v) { v.weight = 1001; }, "variation 'Big': weight must be 0 to 1000"},
      {[](Variation& v) { v.anim.in_ms = 3001; }, "variation 'Big': entrance timing must be 0 to 3000 ms"},
      {[](Variation& v) { v.anim.out_ms = 3001; }, "variation 'Big': exit timing must be 0 to 3000 ms"},
      {[](Variation& v) { v.anim.text_delay_ms = 10001; }, "variation 'Big': text delay must be 0 to 10000 ms"},
      {[](Variation& v) { v.anim.in_ms = 3000, v.anim.out_ms = 0, v.duration_ms = 3000, v.anim.text_delay_ms = 0; },
       "variation 'Big': entrance plus exit must be shorter than total alert duration"},
      {[](Variation& v) { v.anim.in_ms = 3000, v.anim.out_ms = 0, v.duration_ms = 3001, v.anim.text_delay_ms = 0; }, "ok"},
      {[](Variation& v) { v.anim.text_delay_ms = 7000; },
       "variation 'Big': text effect delay must start before the alert ends"},
      {[](Variation& v) {
         v.html.clear();
         // The emoji takes four bytes in UTF-8, so 20000 of them are 80000 bytes, exactly at both
         // the character limit and the byte limit.
         for (int k = 0; k < 20000; ++k) v.html += "😀";
       },
       "ok"},
      {[](Variation& v) {
         v.html.clear();
         // One more emoji gives 20001 characters and 80004 bytes, over both limits.
         for (int k = 0; k < 20001; ++k) v.html += "😀";
       },
       "variation 'Big': custom HTML can be up to 20000 characters"},
      {[](Variation& v) { v.title = "{foo}"; }, "variation 'Big': unknown token '{foo}'"},
      {[](Variation& v) { v.body = "{oops"; }, "variation 'Big': a '{' at character 0 is never closed"},
      {[](Variation& v) { v.html = "<div>{nope}</div>"; }, "variation 'Big': unknown token '{nope}'"},
      {[](Variation& v) { v.html = "<script>x</script>"; }, ""},
  };
  for (const auto& c : cases) {
    Variation v = sound_look();
    c.change(v);
    const std::string got = check(v);
    // The prefix alone is compared, because the rest of the sentence comes from
    // check_custom_alert_html.
    if (c.want.empty()) {
      EXPECT_TRUE(got.starts_with("variation 'Big': custom HTML ")) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

// Builds a field that is valid for its type. The default has to fit the type because
// check_custom_fields tests it even when the look stores no value for the field.
CustomField field(std::string key, FieldType type) {
  CustomField f;
  f.key = std::move(key);
  f.label = "Label";
  f.type = type;
  switch (type) {
    case FieldType::Text: f.default_value = ""; break;
    case FieldType::Number: f.default_value = 1; break;
    case FieldType::Color: f.default_value = "#fff"; break;
    case FieldType::Toggle: f.default_value = false; break;
    case FieldType::Select:
      f.options = {"a", "b"};
      f.default_value = "a";
      break;
  }
  return f;
}

TEST(AlertRuleCheck, CustomFieldsAndValues) {
  struct Case {
    std::vector<CustomField> fields;
    std::map<std::string, json::Value> values;
    std::string_view want;
  };
  // Takes the field by value and returns the changed copy, so a case can adjust one member inside
  // its initializer.
  auto with = [](CustomField f, auto change) {
    change(f);
    return f;
  };
  // Each case pairs the declared fields with the stored values. Where the values are empty, the
  // problem lies in the field itself or in its default: with min 10, the default 9.5 is refused.
  // With min 3 and max 2 the default 1 is also too low, yet the crossed bounds are reported
  // because they are checked first.
  const Case cases[] = {
      {{field("a", FieldType::Text)}, {}, "ok"},
      {{field("amount", FieldType::Text)}, {}, "variation 'Big': field key 'amount' must start with a lowercase letter, use a-z/0-9/_ (up to 40 chars), and not collide with built-in tokens"},
      {{field("prototype", FieldType::Text)}, {}, "variation 'Big': field key 'prototype' must start with a lowercase letter, use a-z/0-9/_ (up to 40 chars), and not collide with built-in tokens"},
      {{field("Amount", FieldType::Text)}, {}, "variation 'Big': field key 'Amount' must start with a lowercase letter, use a-z/0-9/_ (up to 40 chars), and not collide with built-in tokens"},
      {{field("x", FieldType::Text), field("x", FieldType::Toggle)}, {}, "variation 'Big': duplicate custom field key 'x'"},
      {{with(field("x", FieldType::Text), [](CustomField& f) { f.label = "  "; })}, {}, "variation 'Big': field 'x': label must be 1 to 80 characters"},
      {{with(field("x", FieldType::Text), [](CustomField& f) { f.default_value = nullptr; })}, {}, "variation 'Big': field 'x': expected text"},
      {{with(field("x", FieldType::Select), [](CustomField& f) { f.options = {"a", "a"}; })}, {}, "variation 'Big': field 'x': select options must be unique and 1 to 80 chars"},
      {{with(field("x", FieldType::Select), [](CustomField& f) { f.options.clear(); })}, {}, "variation 'Big': field 'x': select fields need 1 to 20 options"},
      {{with(field("x", FieldType::Number), [](CustomField& f) { f.min = 10; f.default_value = 9.5; })}, {}, "variation 'Big': field 'x': value must be at least 10"},
      {{with(field("x", FieldType::Number), [](CustomField& f) { f.max = 12.5; f.default_value = 13; })}, {}, "variation 'Big': field 'x': value must be at most 12.5"},
      {{with(field("x", FieldType::Number), [](CustomField& f) { f.min = 3; f.max = 2; })}, {}, "variation 'Big': field 'x': min cannot exceed max"},
      {{field("x", FieldType::Color)}, {{"x", "#12345"}}, "variation 'Big': field 'x': use #rrggbb or transparent"},
      {{field("x", FieldType::Color)}, {{"x", "transparent"}}, "ok"},
      {{field("x", FieldType::Select)}, {{"x", "c"}}, "variation 'Big': field 'x': 'c' isn't one of its options"},
      {{field("x", FieldType::Toggle)}, {{"y", true}}, "variation 'Big': unknown custom field value 'y'"},
      {{field("x", FieldType::Text)}, {{"x", std::string(501, 'a')}}, "variation 'Big': field 'x': text can be up to 500 characters"},
  };
  for (const auto& c : cases) {
    Variation v = sound_look();
    v.fields = c.fields;
    v.field_values = c.values;
    // The first field's key names the failing case, so each case needs at least one field.
    EXPECT_EQ(check(v), c.want) << c.fields.front().key;
  }
  // A field's key becomes a token the texts may use.
  Variation v = sound_look();
  // The same title is refused as an unknown token in LookRangesAndTiming, where the look has no
  // fields.
  v.title = "{foo}";
  v.fields = {field("foo", FieldType::Text)};
  EXPECT_EQ(check(v), "ok");
  // All 33 fields share the key "a", so this also shows that the count is checked before
  // duplicates.
  v.fields = std::vector<CustomField>(33, field("a", FieldType::Text));
  EXPECT_EQ(check(v), "variation 'Big': can have at most 32 custom fields");
}

TEST(AlertRuleCheck, IdentifierCharacters) {
  // The last letter is encoded as bytes outside ASCII, which count as non-identifier although it
  // is a letter.
  EXPECT_TRUE(has_non_identifier_char("caf\u00e9"));
  EXPECT_TRUE(has_non_identifier_char("a b"));
  EXPECT_TRUE(has_non_identifier_char("a.b"));
  EXPECT_FALSE(has_non_identifier_char(""));
  EXPECT_FALSE(has_non_identifier_char("A-z_9"));
}

TEST(AlertRuleCheck, LookProblems) {
  // {name} is built in and passes, {oops} is reported, and {bad} is never reached.
  EXPECT_EQ(rule_validation_error_fmt(*first_unknown_token("big", "{name} {oops} {bad}", {})),
            "variation 'big': unknown token '{oops}'");
  // Doubled braces are literal text, so {{oops}} isn't a token, and {shout} is accepted from the
  // custom set.
  EXPECT_FALSE(first_unknown_token("big", "{name} {{oops}} {shout}", TokenSet{"shout"}));
  // The message continues the sentence begun by "custom HTML", so it starts with a verb.
  EXPECT_EQ(rule_validation_error_fmt(custom_html_problem("v", "has a tag that never closes")),
            "variation 'v': custom HTML has a tag that never closes");
}

}  // namespace
}  // namespace corvalith::core
