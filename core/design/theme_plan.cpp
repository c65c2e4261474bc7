/*
 * Ties the plan types to their JSON shape. The forms nest: a ThemePlan reads its screens through
 * the ScreenPlan form, which in turn reads a Place by its tag and a role by its name. Members
 * marked kDefault may be left out of the input.
 */
#include "core/design/theme_plan.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

using json::field;
using json::kDefault;

// Strings pair with the enumerators by position, so both lists must keep the same order.
CORVALITH_JSON_ENUM_FORM(ScreenRole, "starting", "live", "brb", "ending")

// Only "scene" belongs to these two places: anything else beside the kind is a
// mistake, even a member the screen plan around it has.
namespace place {
CORVALITH_JSON_RECORD_FORM(OnTop, "OnTop", json::kDenyUnknown, field("scene", &OnTop::scene))
CORVALITH_JSON_RECORD_FORM(Replace, "Replace", json::kDenyUnknown, field("scene", &Replace::scene))
}  // namespace place

// New and Skip have no record form of their own, so members beside their kind are passed over
// where OnTop and Replace refuse them.
CORVALITH_JSON_UNION_FORM(Place, "Place", json::tag("kind"), json::alt<place::New>("new"),
                          json::alt<place::OnTop>("on_top"), json::alt<place::Replace>("replace"),
                          json::alt<place::Skip>("skip"))

CORVALITH_JSON_RECORD_FORM(ScreenPlan, "ScreenPlan", json::kDenyUnknown, field("key", &ScreenPlan::key),
                           field("place", &ScreenPlan::place), field("under", &ScreenPlan::under, kDefault),
                           field("role", &ScreenPlan::role, kDefault))

CORVALITH_JSON_RECORD_FORM(ThemePlan, "ThemePlan", json::kDenyUnknown, field("prefix", &ThemePlan::prefix),
                           field("screens", &ThemePlan::screens),
                           field("switch_to_starting", &ThemePlan::switch_to_starting, kDefault),
                           field("hide_old", &ThemePlan::hide_old, kDefault),
                           field("alert_style", &ThemePlan::alert_style, kDefault),
                           field("mic_on_breaks", &ThemePlan::mic_on_breaks, kDefault))

}  // namespace corvalith::core
