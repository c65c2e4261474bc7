/*
 * Holds the route tables and the body and frame checks behind the two remote roles. A request path
 * is cut into segments and matched against the tables: a mod gets only what is listed, an owner
 * gets what is not listed as PC-only. The body checks come in two layers, a pure comparison of two
 * JSON values and a wrapper that parses the body or fetches the current state from the engine.
 * Live frames are judged by their type text alone. No state is kept between calls.
 */
#include "server/access/remote_roles.hpp"

#include "base/json/json.hpp"
#include "base/json/members.hpp"
#include "core/model/event.hpp"
#include "server/engine_access.hpp"
#include "server/access/route_globs.hpp"

namespace corvalith::server {

namespace {

using json::member;

constexpr RouteRule kModAllowRules[] = {
    {"GET", "/status"},       {"GET", "/chat"},         {"GET", "/mod/bans"},
    {"GET", "/mod/held"},     {"GET", "/mod/panic"},    {"GET", "/viewers/*/*"},
    {"GET", "/viewers/*/*/note"},
    {"POST", "/mod/delete"},  {"POST", "/mod/timeout"}, {"POST", "/mod/ban"},
    {"POST", "/mod/unban"},   {"POST", "/mod/held/*/release"}, {"POST", "/mod/held/*/drop"},
    {"POST", "/mod/panic"},
};

constexpr RouteRule kOwnerExceptionRules[] = {
    {"GET", "/pro/history/email"}, {"GET", "/pro/history"}, {"GET", "/pro/bot"}, {"GET", "/pro/tips/domain"},
    {"PUT", "/pro/bot/enabled"},
};

// "/pro" itself is kept beside "/pro/**": no route answers there today, and a
// later one stays on the PC until it is let out on purpose.
constexpr RouteRule kOwnerPcOnlyRules[] = {
    {"*", "/studio/engine"}, {"*", "/studio/engine/**"}, {"*", "/accounts"}, {"*", "/accounts/**"},
    {"*", "/session/**"}, {"*", "/api-keys"}, {"*", "/api-keys/**"}, {"*", "/pro"}, {"*", "/pro/**"},
    {"*", "/discord"}, {"*", "/discord/**"}, {"*", "/obs/detect"}, {"*", "/export"}, {"*", "/import"},
    {"*", "/import/**"}, {"*", "/designs/import"}, {"*", "/plugins"}, {"*", "/plugins/**"},
    {"*", "/designs/*/export"}, {"*", "/backups/*/restore"}, {"*", "/tips/brand/*"}, {"*", "/updates/*"},
    {"*", "/live"}, {"*", "/golive/ingest"}, {"*", "/golive/destinations/*"}, {"*", "/golive/destinations/*/light"},
    {"*", "/golive/destinations/*/enhanced"}, {"*", "/golive/destinations/*/quality"}, {"*", "/golive/test"},
    {"*", "/golive/networks"}, {"*", "/diagnostics"}, {"*", "/diagnostics/**"}, {"*", "/store"}, {"*", "/store/**"},
    {"*", "/clips"}, {"*", "/clips/**"}, {"*", "/schedule"}, {"*", "/schedule/**"},
    {"PUT", "/tips"}, {"PUT", "/obs"}, {"DELETE", "/tips"}, {"POST", "/media"}, {"POST", "/golive/destinations"},
};

constexpr std::string_view kRoleHint = "Accounts, secrets, Pro, export and import stay on the PC itself.";
constexpr std::string_view kAlertRulesPrefix = "/alert-rules/";

// Walks nested objects by name and gives null as soon as a step is missing or the last value is
// not a string. The pointer leads into `v`, so `v` must outlive it.
const std::string* text_at(const json::Value& v, std::initializer_list<std::string_view> path) {
  const json::Value* at = &v;
  for (std::string_view name : path) {
    at = member(*at, name);
    if (!at) return nullptr;
  }
  return at->is_string() ? at->get_ptr<const std::string*>() : nullptr;
}

// The three defaults describe a variation without custom code. A flag or html of the wrong type
// falls back to its default, so {"html":null} gives [false, "", []]. `fields` is taken whatever
// its type, so a null there differs from a missing one.
json::Value fingerprint_of(const json::Value& variation) {
  json::Value enabled = false;
  json::Value html = "";
  json::Value fields = json::Value::array();
  if (const auto* e = member(variation, "custom_enabled"); e && e->is_boolean()) enabled = *e;
  if (const auto* h = member(variation, "html"); h && h->is_string()) html = *h;
  if (const auto* f = member(variation, "fields")) fields = *f;
  return json::Value::array({std::move(enabled), std::move(html), std::move(fields)});
}

std::optional<json::Value> parse_object(std::string_view body) {
  auto v = json::parse_value(body);
  if (!v || !v->is_object()) return std::nullopt;
  return std::move(*v);
}

}  // namespace

std::optional<RemoteRole> parse_remote_role(std::string_view text) {
  if (text == "owner") return RemoteRole::Owner;
  if (text == "mod") return RemoteRole::Mod;
  return std::nullopt;
}

bool remote_role_allows(RemoteRole role, std::string_view method, std::string_view path) {
  const auto segments = split_api_path(path);
  // This must come before the tables: a path that does not split would match no PC-only row, and
  // the owner branch would let it through.
  if (!segments || !is_checked_method(method)) return false;
  if (role == RemoteRole::Mod) return any_rule_matches(kModAllowRules, method, *segments);
  if (any_rule_matches(kOwnerExceptionRules, method, *segments)) return true;
  return !any_rule_matches(kOwnerPcOnlyRules, method, *segments);
}

ApiError role_refusal(RemoteRole role) {
  return api_error(403, "not_allowed_for_role",
                   role == RemoteRole::Mod ? "Mods can't do that from here." : "That only works on the streaming PC.",
                   std::string(kRoleHint));
}

CustomCodeFingerprints custom_code_fingerprints(const json::Value& rule) {
  CustomCodeFingerprints map;
  const json::Value* variations = member(rule, "variations");
  // Without a variations array the map stays empty: as a body it changes nothing, as a stored rule
  // it makes each variation of the body count as new.
  if (!variations || !variations->is_array()) return map;
  for (const json::Value& v : *variations) {
    const json::Value* id = member(v, "id");
    std::string key = id && id->is_string() ? id->get<std::string>() : std::string();
    map.insert_or_assign(std::move(key), fingerprint_of(v));
  }
  return map;
}

bool custom_code_differs(const std::optional<json::Value>& stored_rule, const json::Value& body) {
  const CustomCodeFingerprints old = stored_rule ? custom_code_fingerprints(*stored_rule) : CustomCodeFingerprints{};
  const json::Value plain = fingerprint_of(json::Value::object());
  // Only the body's variations are walked, so leaving one out is no change. An id that the stored
  // rule lacks is held against the plain fingerprint, which lets a new variation through as long
  // as it brings no custom code.
  for (const auto& [id, fingerprint] : custom_code_fingerprints(body)) {
    auto it = old.find(id);
    if (fingerprint != (it == old.end() ? plain : it->second)) return true;
  }
  return false;
}

bool patch_touches_lan(const json::Value& current, const json::Value& patch) {
  if (!patch.is_object()) return false;
  for (std::string_view name : {"lan_access", "api_keys_over_lan"}) {
    const json::Value* wanted = member(patch, name);
    if (!wanted) continue;
    const json::Value* now = member(current, name);
    // Sending the value already in force is no change, so a client may return the whole settings
    // object. A name missing from the current settings counts as a change, whatever the patch
    // wants.
    if (!now || *now != *wanted) return true;
  }
  return false;
}

bool patch_turns_on_crash_reports(const json::Value& current, const json::Value& patch) {
  const std::string* wanted = text_at(patch, {"crash_reports"});
  if (!wanted || *wanted != "always") return false;
  const std::string* now = text_at(current, {"crash_reports"});
  // Only the step to "always" counts. Repeating it when it is already set, or choosing another
  // value, answers false.
  return !now || *now != "always";
}

bool settings_change_touches_lan(const engine::Engine& engine, std::string_view body) {
  auto patch = json::parse_value(body);
  if (!patch) return false;
  return patch_touches_lan(app_settings_value(engine), *patch);
}

bool body_turns_on_crash_reports(const engine::Engine& engine, std::string_view body) {
  auto patch = parse_object(body);
  // A body that parses but is not an object stops here with false as well.
  return patch && turns_on_crash_reports(engine, *patch);
}

bool turns_on_crash_reports(const engine::Engine& engine, const json::Value& patch) {
  const std::string* wanted = text_at(patch, {"crash_reports"});
  // The patch is tested first so that the engine's settings are fetched only for a patch that asks
  // for "always". The pure half then repeats this test and compares with the current value.
  if (!wanted || *wanted != "always") return false;
  return patch_turns_on_crash_reports(app_settings_value(engine), patch);
}

bool custom_code_changed(const engine::Engine& engine, std::optional<std::string_view> rule_id,
                         const json::Value& body) {
  // Stays empty when no id is given, and custom_code_differs then treats the rule as new.
  std::optional<json::Value> stored;
  if (rule_id) stored = alert_rule_value(engine, *rule_id);
  return custom_code_differs(stored, body);
}

bool alert_body_changes_custom_code(const engine::Engine& engine, std::string_view api_path, std::string_view body) {
  auto parsed = json::parse_value(body);
  if (!parsed) return false;
  std::optional<std::string_view> id;
  if (api_path.size() >= kAlertRulesPrefix.size() && api_path.starts_with(kAlertRulesPrefix)) {
    // "/alert-rules/r1" gives "r1", taken as written with no percent-decoding. A path without the
    // prefix leaves the id unset. The view points into `api_path`.
    id = api_path.substr(kAlertRulesPrefix.size());
  }
  return custom_code_changed(engine, id, *parsed);
}

bool frame_allowed_for_role(std::string_view role_text, std::string_view frame) {
  const auto role = parse_remote_role(role_text);
  if (!role) return false;
  auto parsed = json::parse_value(frame);
  // Text that is not JSON has no type to judge, so it passes for the owner and is held back from
  // mods.
  if (!parsed) return *role == RemoteRole::Owner;
  const std::string* type = text_at(*parsed, {"type"});
  // Must stay above the owner's general pass, since account frames go to neither role.
  if (type && *type == "account") return false;
  if (*role == RemoteRole::Owner) return true;
  // From here on only mods are left, and a frame passes only if its type is named below.
  if (!type) return false;
  const std::string_view t = *type;
  if (t == "hello" || t == "resync" || t == "status" || t == "panic" || t == "held" || t == "held_resolved" ||
      t == "chatter") {
    return true;
  }
  if (t == "event") {
    // An event's own kind lies at data.kind.type. Only chat kinds pass, so a follow is held back
    // from mods.
    const std::string* kind = text_at(*parsed, {"data", "kind", "type"});
    return kind && core::is_chat_kind_name(*kind);
  }
  if (t == "notice") {
    const std::string* key = text_at(*parsed, {"data", "key"});
    return key && *key == "panic";
  }
  return false;
}

}  // namespace corvalith::server
