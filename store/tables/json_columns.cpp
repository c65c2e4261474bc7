/*
 * Turns text columns holding JSON into typed values and reports bad text as a decoding error. Each
 * column function picks a type and passes the text and index to `parse_column`, so they all fail
 * in the same form. `media_kind_value` goes the other way, from a kind to its JSON string.
 */
#include "store/tables/json_columns.hpp"

#include <fmt/format.h>

#include "base/json/json.hpp"

namespace corvalith::store {

namespace {

// The wording is matched by tests: `design_ids` set to `nope` gives "Conversion error from type
// Text at index: 8, " and then the parser's message.
StoreError conversion_failure(int index, std::string_view message) {
  return StoreError::decoding(fmt::format("Conversion error from type Text at index: {}, {}", index, message));
}

// `index` serves the message alone, so a caller passing the wrong one gets the right value but an
// error naming another column.
template <class T>
StoreResult<T> parse_column(std::string text, int index) {
  auto v = json::from_text<T>(text);
  if (!v) return std::unexpected(conversion_failure(index, json::to_text(v.error())));
  return std::move(*v);
}

}  // namespace

StoreResult<std::vector<DisplacedDefault>> displaced_defaults_column(std::string text, int index) {
  return parse_column<std::vector<DisplacedDefault>>(std::move(text), index);
}

StoreResult<std::vector<std::string>> string_list_column(std::string text, int index) {
  return parse_column<std::vector<std::string>>(std::move(text), index);
}

StoreResult<std::vector<core::Widget>> widgets_column(std::string text, int index) {
  return parse_column<std::vector<core::Widget>>(std::move(text), index);
}

StoreResult<std::vector<core::ApiKeyScope>> api_key_scopes_column(std::string text, int index) {
  return parse_column<std::vector<core::ApiKeyScope>>(std::move(text), index);
}

// Success may still hold no reference; only text that cannot be read is an error.
StoreResult<std::optional<core::DesignRef>> design_ref_column(std::string text, int index) {
  return parse_column<std::optional<core::DesignRef>>(std::move(text), index);
}

StoreResult<core::AlertRule> alert_rule_column(std::string text, int index) {
  return parse_column<core::AlertRule>(std::move(text), index);
}

StoreResult<core::EventOrigin> event_origin_column(std::string text, int index) {
  return parse_column<core::EventOrigin>(std::move(text), index);
}

// The text is parsed as JSON, so a bare word without double quotes fails.
StoreResult<core::Platform> event_platform_column(std::string text, int index) {
  return parse_column<core::Platform>(std::move(text), index);
}

StoreResult<core::EventKind> event_kind_column(std::string text, int index) {
  return parse_column<core::EventKind>(std::move(text), index);
}

StoreResult<core::Design> design_column(std::string text, int index) {
  return parse_column<core::Design>(std::move(text), index);
}

// The default takes in every kind not named above it, so a new kind is written as "video" until it
// has its own case.
json::Value media_kind_value(MediaKind kind) {
  switch (kind) {
    case MediaKind::Image: return "image";
    case MediaKind::Sound: return "sound";
    default: return "video";
  }
}

}  // namespace corvalith::store
