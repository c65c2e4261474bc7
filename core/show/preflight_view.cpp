/*
 * Binds the two members of the checklist view to their JSON names and builds the JSON value from
 * that binding.
 */
#include "core/show/preflight_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(PreflightView, "PreflightView", json::field("checks", &PreflightView::checks),
                           json::field("ready", &PreflightView::ready))

json::Value preflight_view_to_json(const PreflightView& view) { return json::to_value(view); }

}  // namespace corvalith::core
