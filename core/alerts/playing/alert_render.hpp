// An event turned into the alert the overlays show: the template variables
// an event offers, and the whole rendered alert of a rule's chosen look.
#pragma once

#include <string>
#include <string_view>

#include "core/alerts/rules/alert_rule.hpp"
#include "core/design/design.hpp"
#include "core/model/event.hpp"
#include "core/alerts/playing/rendered_alert.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

// {platform}, {name}, {user} and the kind's own values ({amount},
// {months_text}, {viewers} ...).
TemplateValues alert_template_vars(const Event& event);

// "Prime", "Tier 1" ... or a platform level's own name.
std::string tier_display_name(const Tier& tier);

// `alert_id` is the new alert's record id, which the caller makes.
RenderedAlert render_rule_alert(std::string alert_id, const AlertRule& rule, const Variation& variation,
                                const Event& event);

// Draws the alert with a design's look for the event: title and body as
// highlighted parts, the look's media, sound, timing and CSS, and the design
// view. An alert with custom HTML keeps its own drawing.
void apply_design_variation(RenderedAlert& alert, const Design& design, EventKey key, const DesignVariation& variation,
                            const Event& event);

}  // namespace corvalith::core
