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

// A name that holds "key", "password", "token" and the like, in any case.
[[nodiscard]] bool is_secret_name(std::string_view name);

// None when accepted, else the refusal's sentence.
[[nodiscard]] std::optional<std::string_view> check_settings_safety(const json::Value& settings);

[[nodiscard]] json::Value redact_settings(const json::Value& settings);
[[nodiscard]] std::string redact_setting_text(std::string_view text);

}  // namespace corvalith::server
