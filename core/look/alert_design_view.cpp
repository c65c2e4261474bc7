/*
 * Gives the alert design view, its text parts and its event keys their JSON form, with the look
 * nested as a record of its own.
 */
#include "core/look/alert_design_view.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

// Texts follow the order of the enumerators in the header. Swapping two here would still build but
// would exchange their meaning, for example reading "sub" as a resub.
CORVALITH_JSON_ENUM_FORM(EventKey, "follow", "sub", "resub", "gift", "member", "bits", "kicks", "jewels", "tip",
                         "superchat", "raid", "redeem")

CORVALITH_JSON_RECORD_FORM(TextPart, "TextPart", field("text", &TextPart::text), field("hl", &TextPart::hl))

CORVALITH_JSON_RECORD_FORM(AlertDesignView, "AlertDesignView", field("design_id", &AlertDesignView::design_id),
                           field("variation_id", &AlertDesignView::variation_id),
                           field("event_key", &AlertDesignView::event_key), field("branded", &AlertDesignView::branded),
                           field("look", &AlertDesignView::look), field("title_parts", &AlertDesignView::title_parts),
                           field("body_parts", &AlertDesignView::body_parts),
                           field("intensity", &AlertDesignView::intensity, json::kDefault))

}  // namespace corvalith::core
