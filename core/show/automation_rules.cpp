/*
 * Binds the trigger, step and rule types to their JSON shapes and checks a rule list as a whole.
 * The record forms name the members of each kind, and the two union forms pick a kind by its tag,
 * so reading a Rule passes through When and Step down to one record. The list check and the JSON
 * answer both work on a borrowed span and keep nothing.
 */
#include "core/show/automation_rules.hpp"

#include <set>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/ascii.hpp"

namespace corvalith::core {

namespace when {
// A trigger of type "raid" with no "min" reads as 0, because all its fields may fall back to the
// struct's values. Chat text and the minutes of Every have no such default, so leaving them out
// fails the read.
CORVALITH_JSON_RECORD_FORM(Raid, "Raid", json::kAllDefault, json::field("min", &Raid::min))
CORVALITH_JSON_RECORD_FORM(Reward, "Reward", json::kAllDefault, json::field("name", &Reward::name))
CORVALITH_JSON_RECORD_FORM(Chat, "Chat", json::field("text", &Chat::text),
                           json::field("anyone", &Chat::anyone, json::kDefault))
CORVALITH_JSON_RECORD_FORM(Scene, "Scene", json::field("name", &Scene::name))
CORVALITH_JSON_RECORD_FORM(Every, "Every", json::field("minutes", &Every::minutes))
}  // namespace when

// The words given here are what stored rules contain. Changing one makes existing rules with the
// old word unreadable.
CORVALITH_JSON_UNION_FORM(When, "When", json::tag("type"), json::alt<when::Follow>("follow"),
                          json::alt<when::Raid>("raid"), json::alt<when::Sub>("sub"),
                          json::alt<when::Support>("support"), json::alt<when::Reward>("reward"),
                          json::alt<when::Chat>("chat"), json::alt<when::LiveStart>("live_start"),
                          json::alt<when::LiveEnd>("live_end"), json::alt<when::Scene>("scene"),
                          json::alt<when::Every>("every"))

namespace step {
// Field order is part of the format: a step may also be an array, where
// ["filter","Cam","Blur",true] fills source, filter and on by position.
CORVALITH_JSON_RECORD_FORM(Scene, "Scene", json::field("name", &Scene::name))
CORVALITH_JSON_RECORD_FORM(Show, "Show", json::field("scene", &Show::scene), json::field("source", &Show::source))
CORVALITH_JSON_RECORD_FORM(Hide, "Hide", json::field("scene", &Hide::scene), json::field("source", &Hide::source))
CORVALITH_JSON_RECORD_FORM(Filter, "Filter", json::field("source", &Filter::source),
                           json::field("filter", &Filter::filter), json::field("on", &Filter::on))
CORVALITH_JSON_RECORD_FORM(Record, "Record", json::field("on", &Record::on))
CORVALITH_JSON_RECORD_FORM(Chat, "Chat", json::field("text", &Chat::text))
CORVALITH_JSON_RECORD_FORM(Wait, "Wait", json::field("seconds", &Wait::seconds))
}  // namespace step

CORVALITH_JSON_UNION_FORM(Step, "Step", json::tag("type"), json::alt<step::Scene>("scene"),
                          json::alt<step::Show>("show"), json::alt<step::Hide>("hide"),
                          json::alt<step::Filter>("filter"), json::alt<step::SaveReplay>("save_replay"),
                          json::alt<step::Record>("record"), json::alt<step::Chat>("chat"),
                          json::alt<step::Wait>("wait"))

CORVALITH_JSON_RECORD_FORM(Rule, "Rule", json::field("id", &Rule::id), json::field("name", &Rule::name),
                           json::field("on", &Rule::on, json::kDefault), json::field("when", &Rule::when),
                           json::field("then", &Rule::then, json::kDefault),
                           json::field("cooldown_s", &Rule::cooldown_s, json::kDefault))

namespace {

// An empty id fails, and so does one with a space, a dot or a non-ASCII character, whose bytes are
// not ASCII letters or digits.
bool is_rule_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool ok = base::is_ascii_alnum(c) || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool automation_list_is_valid(std::span<const Rule> rules) {
  if (rules.size() > kMaxAutomationRules) return false;
  // The views point into the rules' own strings, which stay alive for the whole call, so no id is
  // copied.
  std::set<std::string_view> ids;
  for (const auto& rule : rules) {
    // insert reports false in second when the id is already there, which makes this one test cover
    // both form and duplicates. Ids "a" and "A" count as different.
    if (!is_rule_id(rule.id) || !ids.insert(rule.id).second) return false;
  }
  return true;
}

json::Value automation_rules_to_json(std::span<const Rule> rules) {
  json::Value out = json::Value::array();
  for (const auto& rule : rules) out.push_back(json::to_value(rule));
  return out;
}

}  // namespace corvalith::core
