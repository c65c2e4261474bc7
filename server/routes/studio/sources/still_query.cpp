/*
 * Turns the query of a still request into a typed record, or into the text of the first refusal.
 * Both readers walk the name and value pairs, collect the known fields into optionals and leave at
 * the first one that doesn't read; defaults and missing fields are settled after the loop. The
 * optionals let a repeated field be noticed, as a plain default couldn't show that a name was
 * already seen.
 */
#include "server/routes/studio/sources/still_query.hpp"

#include <algorithm>
#include <utility>

#include "server/http/route_params.hpp"
#include "server/routes/studio/query_values.hpp"

namespace corvalith::server {

namespace {

// Caps from above only: 1000 becomes 320, while 10 stays 10.
std::expected<std::uint32_t, std::string> read_width(std::string_view value) {
  auto w = query_width(value);
  if (!w) return std::unexpected(std::move(w.error()));
  return std::min(*w, kWidestStill);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

}  // namespace

json::Value still_setting_value(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  // The emptiness check matters because `all_of` is true for an empty range: without it a lone `-`
  // would count as digits. Only one sign was dropped, so `+-3` still holds a `-` and stays text.
  const bool only_digits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (only_digits) {
    // Parses `text` with its sign. Digits too large for 64 bits fail here and fall through to
    // text.
    if (auto n = query_decimal<std::int64_t>(text)) return json::Value(*n);
  }
  return json::Value(std::string(text));
}

std::expected<StillQuery, std::string> read_still_query(std::optional<std::string_view> query) {
  const auto as_text = [](std::string_view t) { return std::expected<std::string, std::string>(std::string(t)); };
  std::optional<std::string> kind, key, value;
  std::optional<std::uint32_t> w;
  std::optional<bool> fresh;
  for (auto& [name, text] : query_pairs(query)) {
    // Starts out as success, so a name matched by no line below is ignored, even when repeated.
    std::expected<void, std::string> read;
    if (name == "kind") read = read_query_once(kind, name, text, as_text);
    if (name == "key") read = read_query_once(key, name, text, as_text);
    if (name == "value") read = read_query_once(value, name, text, as_text);
    if (name == "w") read = read_query_once(w, name, text, read_width);
    if (name == "fresh") read = read_query_once(fresh, name, text, parse_query_bool);
    if (!read) return std::unexpected(std::move(read.error()));
  }
  // Checked only after the loop, so a bad or repeated field is reported before a missing one.
  if (!kind) return std::unexpected(missing_field("kind"));
  if (!key) return std::unexpected(missing_field("key"));
  if (!value) return std::unexpected(missing_field("value"));
  StillQuery q;
  q.kind = std::move(*kind);
  q.key = std::move(*key);
  q.value = still_setting_value(*value);
  if (w) q.w = *w;
  q.fresh = fresh.value_or(false);
  return q;
}

std::expected<ScreenStillQuery, std::string> read_screen_still_query(std::optional<std::string_view> query) {
  std::optional<std::uint32_t> w;
  std::optional<bool> window, fresh;
  for (auto& [name, text] : query_pairs(query)) {
    std::expected<void, std::string> read;
    if (name == "w") read = read_query_once(w, name, text, read_width);
    // `window` takes only `true` or `false`; `fresh` has a wider reading, with `1` and `yes` too.
    if (name == "window") read = read_query_once(window, name, text, query_flag);
    if (name == "fresh") read = read_query_once(fresh, name, text, parse_query_bool);
    if (!read) return std::unexpected(std::move(read.error()));
  }
  ScreenStillQuery q;
  if (w) q.w = *w;
  q.window = window.value_or(false);
  q.fresh = fresh.value_or(false);
  return q;
}

}  // namespace corvalith::server
