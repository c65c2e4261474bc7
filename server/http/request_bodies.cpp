/*
 * Lists for the JSON reader which members make up the small request bodies and which struct field
 * takes which member. The header declares the records and their forms are given here, so a field
 * added to a struct also needs its entry in this list.
 */
#include "server/http/request_bodies.hpp"

#include "base/json/form.hpp"

namespace corvalith::server {

CORVALITH_JSON_RECORD_FORM(ItemTarget, "ItemTarget", json::field("scene", &ItemTarget::scene),
                           json::field("id", &ItemTarget::id));
// kDefault on settings lets a body leave it out.
CORVALITH_JSON_RECORD_FORM(NewSource, "NewSource", json::field("kind", &NewSource::kind),
                           json::field("name", &NewSource::name),
                           json::field("settings", &NewSource::settings, json::kDefault));
CORVALITH_JSON_RECORD_FORM(OnBody, "OnBody", json::kDenyUnknown, json::field("on", &OnBody::on));
CORVALITH_JSON_RECORD_FORM(ClipFiltersBody, "ClipFiltersBody", json::field("name", &ClipFiltersBody::name),
                           json::field("item", &ClipFiltersBody::item, json::kDefault));
// kAllDefault stands for the whole record, so neither member has to be present.
CORVALITH_JSON_RECORD_FORM(FromBody, "FromBody", json::kAllDefault, json::field("from", &FromBody::from),
                           json::field("from_item", &FromBody::from_item));
CORVALITH_JSON_RECORD_FORM(NameBody, "NameBody", json::field("name", &NameBody::name),
                           json::field("vertical", &NameBody::vertical, json::kDefault));

}  // namespace corvalith::server
