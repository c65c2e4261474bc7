#include "server/routes/studio/sources/still_query.hpp"

#include <algorithm>
#include <utility>

#include "server/http/route_params.hpp"
#include "server/routes/studio/query_values.hpp"

namespace corvalith::server {

namespace {

std::expected<std::uint32_t, std::string> read_width(std::string_view value) {
  // An unsigned width has no "-": "-0" is refused as well.
  if (value.starts_with('-')) return std::unexpected(std::string("invalid digit found in string"));
  auto w = query_decimal<std::uint32_t>(value);
  if (!w) return std::unexpected(std::move(w.error()));
  return std::min(*w, kWidestStill);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

}  // namespace

json::Value still_setting_value(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  const bool only_digits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (only_digits) {
    if (auto n = query_decimal<std::int64_t>(text)) return json::Value(*n);
  }
  return json::Value(std::string(text));
}

std::expected<StillQuery, std::string> read_still_query(std::optional<std::string_view> query) {
  StillQuery q;
  std::optional<std::string> kind, key, value;
  bool have_w = false;
  bool have_fresh = false;
  for (auto& [name, text] : query_pairs(query)) {
    if (name == "kind" || name == "key" || name == "value") {
      auto& slot = name == "kind" ? kind : name == "key" ? key : value;
      if (slot) return std::unexpected(duplicate_query_field(name));
      slot = std::move(text);
    } else if (name == "w") {
      if (have_w) return std::unexpected(duplicate_query_field(name));
      auto w = read_width(text);
      if (!w) return std::unexpected(std::move(w.error()));
      q.w = *w;
      have_w = true;
    } else if (name == "fresh") {
      if (have_fresh) return std::unexpected(duplicate_query_field(name));
      auto fresh = parse_query_bool(text);
      if (!fresh) return std::unexpected(std::move(fresh.error()));
      q.fresh = *fresh;
      have_fresh = true;
    }
  }
  if (!kind) return std::unexpected(missing_field("kind"));
  if (!key) return std::unexpected(missing_field("key"));
  if (!value) return std::unexpected(missing_field("value"));
  q.kind = std::move(*kind);
  q.key = std::move(*key);
  q.value = still_setting_value(*value);
  return q;
}

std::expected<ScreenStillQuery, std::string> read_screen_still_query(std::optional<std::string_view> query) {
  ScreenStillQuery q;
  bool have_w = false;
  bool have_window = false;
  bool have_fresh = false;
  for (auto& [name, text] : query_pairs(query)) {
    if (name == "w") {
      if (have_w) return std::unexpected(duplicate_query_field(name));
      auto w = read_width(text);
      if (!w) return std::unexpected(std::move(w.error()));
      q.w = *w;
      have_w = true;
    } else if (name == "window") {
      if (have_window) return std::unexpected(duplicate_query_field(name));
      auto window = query_flag(text);
      if (!window) return std::unexpected(std::move(window.error()));
      q.window = *window;
      have_window = true;
    } else if (name == "fresh") {
      if (have_fresh) return std::unexpected(duplicate_query_field(name));
      auto fresh = parse_query_bool(text);
      if (!fresh) return std::unexpected(std::move(fresh.error()));
      q.fresh = *fresh;
      have_fresh = true;
    }
  }
  return q;
}

}  // namespace corvalith::server
