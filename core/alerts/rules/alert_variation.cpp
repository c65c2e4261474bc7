/*
 * Lays down how a look and its custom fields are written as JSON. The keys equal the member names,
 * except that default_value is stored as "default". A look holds its fields and their values
 * separately: fields declares the inputs, and field_values maps a field's key to the value chosen
 * for it. Nothing is range-checked here, as that is the work of validate_alert_timing.
 */
#include "core/alerts/rules/alert_variation.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;
using json::kDefault;

// The names are listed in the order of the enumerators in the header, from Text as "text" to
// Select as "select". Reordering one list without the other would change what stored fields mean.
CORVALITH_JSON_ENUM_FORM(FieldType, "text", "number", "color", "toggle", "select")

CORVALITH_JSON_RECORD_FORM(CustomField, "CustomField", field("key", &CustomField::key),
                           field("label", &CustomField::label), field("type", &CustomField::type),
                           field("default", &CustomField::default_value, kDefault),
                           field("min", &CustomField::min, kDefault | json::kSkipNone),
                           field("max", &CustomField::max, kDefault | json::kSkipNone),
                           field("options", &CustomField::options, kDefault | json::kSkipEmpty))

CORVALITH_JSON_RECORD_FORM(Variation, "Variation", field("id", &Variation::id), field("name", &Variation::name),
                           field("condition", &Variation::condition), field("priority", &Variation::priority),
                           field("weight", &Variation::weight, kDefault), field("title", &Variation::title),
                           field("body", &Variation::body), field("image", &Variation::image),
                           field("sound", &Variation::sound), field("volume", &Variation::volume),
                           field("duration_ms", &Variation::duration_ms), field("tts", &Variation::tts),
                           field("layout", &Variation::layout), field("css", &Variation::css, kDefault),
                           field("anim", &Variation::anim, kDefault),
                           field("custom_enabled", &Variation::custom_enabled, kDefault),
                           field("html", &Variation::html, kDefault), field("fields", &Variation::fields, kDefault),
                           field("field_values", &Variation::field_values, kDefault))

}  // namespace corvalith::core
