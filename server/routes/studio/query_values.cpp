/*
 * Turns single query values into a flag, a width or the text of a refusal. A boolean has two
 * readings: query_flag takes the exact words, parse_query_bool a looser set.
 */
#include "server/routes/studio/query_values.hpp"

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::server {

std::expected<bool, std::string> query_flag(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::unexpected(std::string("provided string was not `true` or `false`"));
}

std::expected<bool, std::string> parse_query_bool(std::string_view text) {
  // Trimming comes first, so a value of blanks alone is empty and reads as false.
  const auto word = base::ascii_lower(base::trim(text));
  if (word.empty() || word == "0" || word == "false" || word == "no") return false;
  if (word == "1" || word == "true" || word == "yes") return true;
  // The refusal shows the word as compared: " Maybe " is reported as "maybe".
  return std::unexpected("invalid boolean query value: " + word);
}

std::expected<std::uint32_t, std::string> query_width(std::string_view text) {
  if (text.starts_with('-')) return std::unexpected(std::string("invalid digit found in string"));
  return query_decimal<std::uint32_t>(text);
}

std::string duplicate_query_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

}  // namespace corvalith::server
