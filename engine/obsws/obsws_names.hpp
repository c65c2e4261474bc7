// The obs-websocket server's fixed name tables (hotkeys, advertised requests)
// and the names it derives: a scene's uuid from its name, and the entries of
// the scene list reply.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

[[nodiscard]] std::span<const std::string_view> obsws_hotkey_names();
[[nodiscard]] std::span<const std::string_view> obsws_request_names();
[[nodiscard]] json::Value hotkey_names_to_json();
[[nodiscard]] json::Value request_names_to_json();

// A uuid-shaped text from the SHA-256 of the name: the same name always gives
// the same uuid, with the version digit 4 and the variant digit a.
[[nodiscard]] std::string uuid_from_name(std::string_view name);

// The "scenes" of the scene list reply: last scene first, each with its index
// in Studio order, its name and its uuid.
[[nodiscard]] json::Value scene_list_entries(std::span<const std::string> names);

}  // namespace corvalith::engine
