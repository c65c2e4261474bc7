// One look of an alert rule: texts, picture, sound, timing, speech, layout,
// animation and optional custom HTML with its custom fields, plus the
// condition, priority and weight by which the rule picks among its looks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "core/look/alert_anim.hpp"
#include "core/model/condition.hpp"

namespace corvalith::core {

enum class FieldType : std::uint8_t { Text, Number, Color, Toggle, Select };
CORVALITH_JSON_ENUM(FieldType);

// One input of a custom alert: its key is the placeholder in the HTML and
// the key of its entry in the variation's `field_values`.
struct CustomField {
  std::string key;
  std::string label;
  FieldType type = FieldType::Text;
  json::Value default_value;        // "default"; null when none
  std::optional<double> min;        // number fields only
  std::optional<double> max;
  std::vector<std::string> options;  // select fields only
  bool operator==(const CustomField&) const = default;
};
CORVALITH_JSON_RECORD(CustomField);

// The animation of a variation stored without one.
inline constexpr Anim kVariationDefaultAnim{AnimIn::Fade, AnimOut::Fade, TextAnim::None, TextLoop::None, 400, 350, 150};

struct Variation {
  std::string id;
  std::string name;
  std::optional<Condition> condition;  // none: a default look
  std::int32_t priority = 0;
  std::uint32_t weight = 1;
  std::string title;  // templates
  std::string body;
  std::optional<std::string> image;
  std::optional<std::string> sound;
  std::uint8_t volume = 0;  // percent
  std::uint32_t duration_ms = 0;
  bool tts = false;
  std::string layout;
  std::string css;
  Anim anim = kVariationDefaultAnim;
  bool custom_enabled = false;
  std::string html;
  std::vector<CustomField> fields;
  std::map<std::string, json::Value> field_values;
  bool operator==(const Variation&) const = default;
};
CORVALITH_JSON_RECORD(Variation);

}  // namespace corvalith::core
