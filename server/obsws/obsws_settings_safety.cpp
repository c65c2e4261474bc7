/*
 * Refuses source settings that would make a source read a local file, and masks the secrets in
 * settings that are handed back. The check walks a value depth first and stops at the first
 * refusal. The masking is done by two functions that call each other: redact_json_value rebuilds
 * arrays and objects and passes object members to redact_object_member, which masks by name or
 * sends the value back down. Strings end in redact_setting_text, a chain of four text passes. No
 * state is kept, and the input is never changed.
 */
#include "server/obsws/obsws_settings_safety.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::server {

namespace {

constexpr std::string_view kHidden = "***";
constexpr std::string_view kFileRefusal = "file: addresses aren't allowed in a source's settings from obs-websocket.";
constexpr std::string_view kReadFromFileRefusal = "Reading a text source from a file isn't allowed from obs-websocket.";


std::string without_credentials(std::string text) {
  const auto scheme = text.find("://");
  if (scheme == std::string::npos) return text;
  const auto start = scheme + 3;
  const auto end = std::min(text.find_first_of("/?#", start), text.size());
  const auto at = text.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return text;
  return text.substr(0, start) + text.substr(at + 1);
}

std::string without_secret_query(std::string text) {
  const auto q = text.find('?');
  if (q == std::string::npos) return text;
  std::string out = text.substr(0, q + 1);
  std::string_view rest = std::string_view(text).substr(q + 1);
  bool first = true;
  // Runs once per piece, empty ones included, and writes the "&" back before each piece but the
  // first, so the number of separators stays the same.
  while (true) {
    const auto amp = rest.find('&');
    if (!first) out += '&';
    first = false;
    out += redact_query_pair(rest.substr(0, amp));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

std::string without_link_tokens(std::string text) {
  for (std::string_view marker : {"/o/", "/guest/", "/join/", "/invite/"}) {
    const auto at = text.find(marker);
    if (at == std::string::npos) continue;
    const auto start = at + marker.size();
    const auto end = std::min(text.find_first_of("/?#", start), text.size());
    text.replace(start, end - start, kHidden);
  }
  return text;
}

std::string without_stream_key(std::string text) {
  if (!text.starts_with("rtmp://") && !text.starts_with("rtmps://")) return text;
  if (std::count(text.begin(), text.end(), '/') < 4) return text;
  text.replace(text.rfind('/') + 1, std::string::npos, kHidden);
  return text;
}

}  // namespace

bool is_sensitive_key(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kWords{"key",   "password", "passwd", "secret",
                                                          "token", "auth",     "credential", "bearer"};
  const auto lower = base::ascii_lower(name);
  return std::ranges::any_of(kWords, [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

std::optional<std::string_view> check_settings_safety(const json::Value& settings) {
  if (settings.is_string()) {
    const auto lower = base::ascii_lower(base::trim_start(settings.get_ref<const std::string&>()));
    if (lower.starts_with("file:")) return kFileRefusal;
    return std::nullopt;
  }
  if (settings.is_object()) {
    // Looked at before the members are walked, so this refusal wins over a "file:" address in the
    // same object. Only a real true counts; the string "true" passes.
    auto flag = settings.find("read_from_file");
    if (flag != settings.end() && flag->is_boolean() && flag->get<bool>()) return kReadFromFileRefusal;
  }
  if (settings.is_array() || settings.is_object()) {
    for (const auto& v : settings) {
      if (auto refused = check_settings_safety(v)) return refused;
    }
  }
  return std::nullopt;
}

std::string redact_setting_text(std::string_view text) {
  return without_stream_key(without_link_tokens(without_secret_query(without_credentials(std::string(text)))));
}

std::string redact_query_pair(std::string_view piece) {
  const auto eq = piece.find('=');
  if (eq == std::string_view::npos || !is_sensitive_key(piece.substr(0, eq))) return std::string(piece);
  return std::string(piece.substr(0, eq)) + "=" + std::string(kHidden);
}

json::Value redact_object_member(std::string_view name, const json::Value& value) {
  // Arrays and objects aren't masked whole under a sensitive name; they are walked, so
  // {"auth":{"user":"me"}} keeps its user.
  const bool scalar = !value.is_array() && !value.is_object();
  if (scalar && is_sensitive_key(name)) return std::string(kHidden);
  return redact_json_value(value);
}

json::Value redact_json_value(const json::Value& value) {
  if (value.is_string()) return redact_setting_text(value.get_ref<const std::string&>());
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& v : value) out.push_back(redact_json_value(v));
    return out;
  }
  if (value.is_object()) {
    json::Value out = json::Value::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = redact_object_member(it.key(), it.value());
    return out;
  }
  return value;
}

}  // namespace corvalith::server
