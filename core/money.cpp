/*
 * Ties Money's two members to the JSON keys "minor" and "currency".
 */
#include "core/money.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

CORVALITH_JSON_RECORD_FORM(Money, "Money", json::field("minor", &Money::minor),
                           json::field("currency", &Money::currency))

}  // namespace corvalith::core
