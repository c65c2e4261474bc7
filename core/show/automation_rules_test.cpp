/*
 * Checks the JSON forms of steps, triggers and rules in both directions. Reading is tried with
 * missing, mistyped, out-of-range and extra members, and writing is compared as exact text, so a
 * change of member order or of a default shows up here.
 */
#include "core/show/automation_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(AutomationSteps, ReadTheirKindAnywhereAndRefuseWhatIsMissingOrWrong) {
  struct Case {
    std::string_view text;
    std::optional<Step> step;
  };
  // A nullopt step means the text must be refused. The tag may stand anywhere but only once, and
  // its case counts. Unknown members are skipped. The seconds must fit 32 unsigned bits:
  // 4294967295 is read and 4294967296 is not.
  const Case cases[] = {
      {R"({"type":"save_replay","seconds":5})", step::SaveReplay{}},
      {R"({"scene":"Main","type":"show","source":"Cam"})", step::Show{"Main", "Cam"}},
      {R"({"type":"show","source":"Cam"})", std::nullopt},
      {R"({"type":"wait","seconds":-1})", std::nullopt},
      {R"({"type":"wait","seconds":2.5})", std::nullopt},
      {R"({"type":"wait","seconds":4294967296})", std::nullopt},
      {R"({"type":"wait","seconds":4294967295})", step::Wait{4294967295u}},
      {R"({"type":"record","on":"yes"})", std::nullopt},
      {R"({"type":"record","on":true,"note":[1,{"a":2}]})", step::Record{true}},
      {R"({"type":"Scene","name":"x"})", std::nullopt},
      {R"({"type":"chat","text":"hi","type":"chat"})", std::nullopt},
      {R"(["filter","Cam","Blur",true])", step::Filter{"Cam", "Blur", true}},
      {R"(["filter","Cam","Blur"])", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    auto read = json::from_text<Step>(c.text);
    EXPECT_EQ(read ? std::optional<Step>(*read) : std::nullopt, c.step) << c.text;
  }
  // The error has to name the missing member, so that a user can find what to mend in a rule.
  auto missing = json::from_text<Step>(R"({"type":"show","source":"Cam"})");
  ASSERT_FALSE(missing);
  EXPECT_NE(json::to_text(missing.error()).find("scene"), std::string::npos) << json::to_text(missing.error());
  // Writing puts the tag first and then the members in the order of the form, whatever order they
  // were read in.
  EXPECT_EQ(json::to_text(Step{step::Show{"Main", "Cam"}}), R"({"type":"show","scene":"Main","source":"Cam"})");
  EXPECT_EQ(json::to_text(Step{step::SaveReplay{}}), R"({"type":"save_replay"})");
}

TEST(AutomationTriggers, TakeTheirDefaultsAndRefuseOtherWords) {
  EXPECT_EQ(json::from_text<When>(R"({"type":"raid"})").value(), When{when::Raid{0}});
  EXPECT_EQ(json::from_text<When>(R"({"type":"reward"})").value(), When{when::Reward{""}});
  EXPECT_EQ(json::from_text<When>(R"({"type":"chat","text":"!hi"})").value(), (When{when::Chat{"!hi", false}}));
  EXPECT_FALSE(json::from_text<When>(R"({"type":"chat"})"));
  EXPECT_FALSE(json::from_text<When>(R"({"type":"every"})"));
  EXPECT_FALSE(json::from_text<When>(R"({"type":"host"})"));
  // A default covers only an absent member; an explicit null is still refused.
  EXPECT_FALSE(json::from_text<When>(R"({"type":"raid","min":null})"));
}

TEST(AutomationRules, TheAnswerWritesEveryMemberAndARuleWithoutStepsHasAnEmptyList) {
  // The members not named here keep the struct's defaults: on is true, then is empty and
  // cooldown_s is 10.
  const std::vector<Rule> rules = {{.id = "r1", .name = "Thanks", .when = when::Follow{}}};
  // Going through json::Value gives the keys in alphabetical order, while the direct to_text below
  // keeps the order of the form.
  EXPECT_EQ(json::value_to_text(automation_rules_to_json(rules)),
            R"([{"cooldown_s":10,"id":"r1","name":"Thanks","on":true,"then":[],"when":{"type":"follow"}}])");
  EXPECT_EQ(json::value_to_text(automation_rules_to_json({})), "[]");
  EXPECT_EQ(json::to_text(rules[0]), R"({"id":"r1","name":"Thanks","on":true,"when":{"type":"follow"},"then":[],"cooldown_s":10})");
}

}  // namespace
}  // namespace corvalith::core
