// How the theme of a design goes into OBS: per theme screen where it goes,
// what it sits under and which show role its scene takes, and four choices
// for the theme as a whole. The request body of putting a design into OBS,
// the plan kept in the applied-theme record, and the proposed plan a preview
// answers with all share this form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::core {

// The show's starting, live, be-right-back and ending screens.
enum class ScreenRole : std::uint8_t { Starting, Live, Brb, Ending };
CORVALITH_JSON_ENUM(ScreenRole);

namespace place {
struct New {
  bool operator==(const New&) const = default;
};
struct OnTop {
  std::string scene;
  bool operator==(const OnTop&) const = default;
};
CORVALITH_JSON_RECORD(OnTop);
struct Replace {
  std::string scene;
  bool operator==(const Replace&) const = default;
};
CORVALITH_JSON_RECORD(Replace);
struct Skip {
  bool operator==(const Skip&) const = default;
};
}  // namespace place

// Tagged by "kind": {"kind":"new"}, {"kind":"on_top","scene":"Game"}.
struct Place : std::variant<place::New, place::OnTop, place::Replace, place::Skip> {
  using variant::variant;
  friend bool operator==(const Place& a, const Place& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};
CORVALITH_JSON_UNION(Place);

struct ScreenPlan {
  std::string key;  // the theme screen this entry is for
  Place place;
  std::optional<std::string> under;  // what the screen is placed under
  std::optional<ScreenRole> role;
  bool operator==(const ScreenPlan&) const = default;
};
CORVALITH_JSON_RECORD(ScreenPlan);

struct ThemePlan {
  std::string prefix;
  std::vector<ScreenPlan> screens;
  bool switch_to_starting = true;
  std::vector<std::string> hide_old;  // old items to hide
  bool alert_style = true;            // take the design's alert style too
  bool mic_on_breaks = false;
  bool operator==(const ThemePlan&) const = default;
};
CORVALITH_JSON_RECORD(ThemePlan);

}  // namespace corvalith::core
