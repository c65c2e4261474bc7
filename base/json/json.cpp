/*
 * Binds the generic text reader and writers to Value, as plain functions that callers use without
 * instantiating the templates themselves.
 */
#include "base/json/json.hpp"

#include "base/json/value.hpp"

namespace corvalith::json {

Result<Value> parse_value(std::string_view text) { return from_text<Value>(text); }

std::string value_to_text(const Value& v) { return to_text(v); }

std::string value_to_pretty_text(const Value& v) { return to_pretty_text(v); }

}  // namespace corvalith::json
