// What a paired remote device may do: the routes of each role, the refusal
// for a role, the body inspections that keep LAN access, crash reports and
// custom alert code on the PC, and the live frames each role receives.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "server/http/api_error.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

// "owner" and "mod", byte for byte; anything else is no role.
[[nodiscard]] std::optional<RemoteRole> parse_remote_role(std::string_view text);

// `path` is below /api/v1 without a query; `method` the canonical upper-case name.
[[nodiscard]] bool remote_role_allows(RemoteRole role, std::string_view method, std::string_view path);

[[nodiscard]] ApiError role_refusal(RemoteRole role);

// Variation id to [custom_enabled, html, fields], ordered by id.
using CustomCodeFingerprints = std::map<std::string, json::Value>;
[[nodiscard]] CustomCodeFingerprints custom_code_fingerprints(const json::Value& rule);
// The stored rule (none for a new one) against the body.
[[nodiscard]] bool custom_code_differs(const std::optional<json::Value>& stored_rule, const json::Value& body);

// The pure halves of the settings inspections: the patch against the current
// app settings in their JSON object form.
[[nodiscard]] bool patch_touches_lan(const json::Value& current, const json::Value& patch);
[[nodiscard]] bool patch_turns_on_crash_reports(const json::Value& current, const json::Value& patch);

// The same decisions over the engine's current settings and alert rules. A
// body that is not JSON answers false: its route refuses it itself.
[[nodiscard]] bool settings_change_touches_lan(const engine::Engine& engine, std::string_view body);
[[nodiscard]] bool body_turns_on_crash_reports(const engine::Engine& engine, std::string_view body);
[[nodiscard]] bool turns_on_crash_reports(const engine::Engine& engine, const json::Value& patch);
[[nodiscard]] bool custom_code_changed(const engine::Engine& engine, std::optional<std::string_view> rule_id,
                                       const json::Value& body);
[[nodiscard]] bool alert_body_changes_custom_code(const engine::Engine& engine, std::string_view api_path,
                                                  std::string_view body);

// Whether a live frame may go to a device of the role named by `role`.
[[nodiscard]] bool frame_allowed_for_role(std::string_view role, std::string_view frame);

}  // namespace corvalith::server
