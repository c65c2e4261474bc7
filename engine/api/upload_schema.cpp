/*
 * Builds the JSON schema that describes an uploaded file as a binary string.
 */
#include "engine/api/upload_schema.hpp"

namespace corvalith::engine {

json::Value binary_string_schema() { return json::Value{{"type", "string"}, {"format", "binary"}}; }

}  // namespace corvalith::engine
