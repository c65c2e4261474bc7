/*
 * Reads the saved streaming targets from JSON text, and writes the vertical one, through the
 * shared JSON record forms.
 */
#include "golive/saved_targets.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::golive {

using json::field;

// The field order here is the order in the written text: server, then key.
CORVALITH_JSON_RECORD_FORM(VerticalBefore, "VerticalBefore", field("server", &VerticalBefore::server),
                           field("key", &VerticalBefore::key))

json::Result<StreamService> stream_service_from_json(std::string_view text) {
  return json::from_text<StreamService>(text);
}

std::string vertical_before_to_json(const VerticalBefore& before) { return json::to_text(before); }

json::Result<VerticalBefore> vertical_before_from_json(std::string_view text) {
  return json::from_text<VerticalBefore>(text);
}

}  // namespace corvalith::golive
