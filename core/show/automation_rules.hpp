// The user's automation rules: a trigger (`When`) and the steps it sets off
// (`Step`), kept as one JSON array in "automations.json" in the data folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::core {

namespace when {
struct Follow {
  bool operator==(const Follow&) const = default;
};
struct Raid {
  std::uint32_t min = 0;
  bool operator==(const Raid&) const = default;
};
CORVALITH_JSON_RECORD(Raid);
struct Sub {
  bool operator==(const Sub&) const = default;
};
struct Support {
  bool operator==(const Support&) const = default;
};
struct Reward {
  std::string name;
  bool operator==(const Reward&) const = default;
};
CORVALITH_JSON_RECORD(Reward);
struct Chat {
  std::string text;
  bool anyone = false;
  bool operator==(const Chat&) const = default;
};
CORVALITH_JSON_RECORD(Chat);
struct LiveStart {
  bool operator==(const LiveStart&) const = default;
};
struct LiveEnd {
  bool operator==(const LiveEnd&) const = default;
};
struct Scene {
  std::string name;
  bool operator==(const Scene&) const = default;
};
CORVALITH_JSON_RECORD(Scene);
struct Every {
  std::uint32_t minutes = 0;
  bool operator==(const Every&) const = default;
};
CORVALITH_JSON_RECORD(Every);
}  // namespace when

// Tagged by "type".
struct When : std::variant<when::Follow, when::Raid, when::Sub, when::Support, when::Reward, when::Chat,
                           when::LiveStart, when::LiveEnd, when::Scene, when::Every> {
  using variant::variant;
  friend bool operator==(const When& a, const When& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};
CORVALITH_JSON_UNION(When);

namespace step {
struct Scene {
  std::string name;
  bool operator==(const Scene&) const = default;
};
CORVALITH_JSON_RECORD(Scene);
struct Show {
  std::string scene;
  std::string source;
  bool operator==(const Show&) const = default;
};
CORVALITH_JSON_RECORD(Show);
struct Hide {
  std::string scene;
  std::string source;
  bool operator==(const Hide&) const = default;
};
CORVALITH_JSON_RECORD(Hide);
struct Filter {
  std::string source;
  std::string filter;
  bool on = false;
  bool operator==(const Filter&) const = default;
};
CORVALITH_JSON_RECORD(Filter);
struct SaveReplay {
  bool operator==(const SaveReplay&) const = default;
};
struct Record {
  bool on = false;
  bool operator==(const Record&) const = default;
};
CORVALITH_JSON_RECORD(Record);
struct Chat {
  std::string text;
  bool operator==(const Chat&) const = default;
};
CORVALITH_JSON_RECORD(Chat);
struct Wait {
  std::uint32_t seconds = 0;
  bool operator==(const Wait&) const = default;
};
CORVALITH_JSON_RECORD(Wait);
}  // namespace step

// Tagged by "type"; every member of a kind is required.
struct Step : std::variant<step::Scene, step::Show, step::Hide, step::Filter, step::SaveReplay, step::Record,
                           step::Chat, step::Wait> {
  using variant::variant;
  friend bool operator==(const Step& a, const Step& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};
CORVALITH_JSON_UNION(Step);

struct Rule {
  std::string id;
  std::string name;
  bool on = true;
  When when;
  std::vector<Step> then;
  std::uint32_t cooldown_s = 10;
  bool operator==(const Rule&) const = default;
};
CORVALITH_JSON_RECORD(Rule);

inline constexpr std::string_view kAutomationRulesFile = "automations.json";
inline constexpr std::size_t kMaxAutomationRules = 50;

// The checks of the whole list: at most 50 rules, each id 1 to 64 letters,
// digits, "-" or "_", no id twice. The checks of each rule's name, cooldown,
// trigger and steps belong to the automation feature and are not made here.
[[nodiscard]] bool automation_list_is_valid(std::span<const Rule> rules);

// The rules answer: every member of every rule, in stored order.
[[nodiscard]] json::Value automation_rules_to_json(std::span<const Rule> rules);

}  // namespace corvalith::core
