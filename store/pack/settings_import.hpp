// Which settings rows of a data pack may come into this computer. A pack
// brings the streamer's looks and features; it never brings another
// computer's network exposure, secrets, accounts or machine state. One
// function decides, and every import path asks it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::store {

// The settings keys a pack may set; every other key is held back.
std::span<const std::string_view> importable_settings_keys() noexcept;

bool settings_key_importable(std::string_view key);

// "::1", "127.0.0.1" or "localhost", exactly.
bool is_loopback_host(std::string_view host);

// Members of the "engine" document that belong to this computer and are
// never taken from a pack.
std::span<const std::string_view> machine_local_engine_members() noexcept;

// Whether one pack settings row (an object with "key", "value" holding the
// document's JSON text, and "updated_at") is imported. An "obs" row is taken
// only for a link to this computer; an "engine" row keeps this computer's
// own members (`local_engine`, this computer's "engine" document when there
// is one), rewritten in place.
bool settings_row_importable(const std::optional<json::Value>& local_engine, json::Value& row);

}  // namespace corvalith::store
