// The guards on source settings that cross the obs-websocket server: settings a
// client sends must not make a source read a file of this computer, and the
// settings handed back have their secrets (address credentials, secret query
// values, link tokens, RTMP stream keys, secret-named members) replaced by
// "***". Neither changes what the Studio stores.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::server {

// A name that holds "key", "password", "token" and the like anywhere, in any
// ASCII case ("monkey" too: a false alarm costs less than a leaked key).
[[nodiscard]] bool is_sensitive_key(std::string_view name);

// None when accepted, else the refusal's sentence.
[[nodiscard]] std::optional<std::string_view> check_settings_safety(const json::Value& settings);

// A copy of the value with every secret masked; never fails.
[[nodiscard]] json::Value redact_json_value(const json::Value& value);
// One text: credentials in an address, secret query values, link tokens, an
// RTMP stream key.
[[nodiscard]] std::string redact_setting_text(std::string_view text);
// One "name=value" piece of a query: the value of a sensitive name becomes "***".
[[nodiscard]] std::string redact_query_pair(std::string_view piece);
// The new value of one member: a scalar under a sensitive name is "***" (a
// number or null too); anything else is redacted through. Its name stays.
[[nodiscard]] json::Value redact_object_member(std::string_view name, const json::Value& value);

}  // namespace corvalith::server
