/*
 * Ties the members of the rendered alert and of its custom HTML part to the JSON keys they are
 * written under and read from. The header declares the two forms and this code supplies them, so a
 * member added to either struct needs an entry here as well to become part of the JSON. Changing a
 * key changes what the readers of that JSON must look for.
 */
#include "core/alerts/playing/rendered_alert.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

// In the alert's form below, anim, custom and design carry flags that let them be missing on
// reading and leave them out when none. The other optional members, such as image and sound, have
// no such flags.
CORVALITH_JSON_RECORD_FORM(CustomAlertRender, "CustomAlertRender", field("html", &CustomAlertRender::html),
                           field("css", &CustomAlertRender::css), field("fields", &CustomAlertRender::fields),
                           field("vars", &CustomAlertRender::vars))

CORVALITH_JSON_RECORD_FORM(RenderedAlert, "RenderedAlert", field("alert_id", &RenderedAlert::alert_id),
                           field("event_id", &RenderedAlert::event_id), field("rule_id", &RenderedAlert::rule_id),
                           field("variation_id", &RenderedAlert::variation_id), field("kind", &RenderedAlert::kind),
                           field("platform", &RenderedAlert::platform), field("title", &RenderedAlert::title),
                           field("body", &RenderedAlert::body), field("image", &RenderedAlert::image),
                           field("sound", &RenderedAlert::sound), field("volume", &RenderedAlert::volume),
                           field("duration_ms", &RenderedAlert::duration_ms), field("layout", &RenderedAlert::layout),
                           field("css", &RenderedAlert::css), field("tts_text", &RenderedAlert::tts_text),
                           field("tts_audio", &RenderedAlert::tts_audio), field("test", &RenderedAlert::test),
                           field("anim", &RenderedAlert::anim, json::kDefault | json::kSkipNone),
                           field("custom", &RenderedAlert::custom, json::kDefault | json::kSkipNone),
                           field("design", &RenderedAlert::design, json::kDefault | json::kSkipNone))

}  // namespace corvalith::core
