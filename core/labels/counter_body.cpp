/*
 * Turns a request's JSON body into a counter draft. The name comes first, because the default
 * definition is built from its slug; the other members then overwrite that default one at a time,
 * and the first that doesn't read ends the parse with its message. Members not looked up here are
 * ignored.
 */
#include "core/labels/counter_body.hpp"

#include <algorithm>
#include <cstdint>

#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

namespace {

using json::member;

constexpr std::size_t kMostNameChars = 30;

// name_to_slug yields only these characters and at most 30 of them, so for its output the empty
// check alone can fail.
bool is_name(std::string_view name) {
  return !name.empty() && name.size() <= kMostNameChars && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

// Works byte by byte: the bytes of a non-ASCII character match no branch and are dropped.
std::string name_to_slug(std::string_view text) {
  std::string out;
  for (const char c : base::trim(text)) {
    if (base::is_ascii_letter(c)) {
      out += base::ascii_lower(c);
    } else if (base::is_ascii_digit(c)) {
      out += c;
    } else if ((c == ' ' || c == '-' || c == '_') && !out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  // The slug is pure ASCII, so cutting by bytes cannot split a character.
  if (out.size() > kMostNameChars) out.resize(kMostNameChars);
  return out;
}

std::expected<CounterDraft, std::string> parse_counter_body(const json::Value& body) {
  const json::Value* name = member(body, "name");
  const std::string slug = name && name->is_string() ? name_to_slug(name->get_ref<const std::string&>()) : "";
  if (!is_name(slug)) return std::unexpected("name: use 1 to 30 lowercase letters, digits or _ (like deaths).");
  CounterDraft draft{default_counter_def(slug), 0};
  // Left out, the command stays "!" + slug; null removes it.
  if (const json::Value* command = member(body, "command")) {
    if (command->is_null()) {
      draft.def.command.reset();
    } else if (command->is_string()) {
      // Lower-cases beyond ASCII too, but validate_counter_def accepts only ASCII after the "!".
      draft.def.command = base::to_lower(base::trim(command->get_ref<const std::string&>()));
    } else {
      return std::unexpected("command: text like !deaths, or null for none.");
    }
  }
  if (const json::Value* reply = member(body, "reply")) {
    if (!reply->is_string()) return std::unexpected("reply: must be text.");
    draft.def.reply = reply->get<std::string>();
  }
  if (const json::Value* enabled = member(body, "enabled")) {
    if (!enabled->is_boolean()) return std::unexpected("enabled: must be true or false.");
    draft.def.enabled = enabled->get<bool>();
  }
  if (const json::Value* value = member(body, "value")) {
    // Unsigned values above INT64_MAX must be refused before the signed read: 9223372036854775807
    // fits, one more does not.
    const bool fits = value->is_number_integer() &&
                      (!value->is_number_unsigned() ||
                       value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX));
    if (!fits) return std::unexpected("value: must be a whole number.");
    draft.value = value->get<std::int64_t>();
  }
  return draft;
}

}  // namespace corvalith::core
