/*
 * Decides whether one JSON frame may go to an API key with the given scopes. The frame's type
 * selects a set of scopes, and sharing a single one with the key is enough. Text that doesn't
 * parse, a missing type and an unlisted type are all refused, so a new frame type reaches no key
 * until it gets a rule here.
 */
#include "server/access/frame_scopes.hpp"

#include <algorithm>
#include <initializer_list>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/model/event.hpp"

namespace corvalith::server {

namespace {

using core::ApiKeyScope;
using Scopes = std::initializer_list<ApiKeyScope>;

// Follows up to three names inward, so "data", "kind", "type" reads data.kind.type. Null when a
// step is missing or the end isn't text. The result points into `v`, which must outlive it.
const std::string* text_member(const json::Value& v, std::string_view a, std::string_view b = {},
                               std::string_view c = {}) {
  const json::Value* at = &v;
  for (std::string_view name : {a, b, c}) {
    if (name.empty()) break;
    if (!at->is_object()) return nullptr;
    auto it = at->find(name);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at->is_string() ? at->get_ptr<const std::string*>() : nullptr;
}

bool holds_any(std::span<const ApiKeyScope> scopes, Scopes wanted) {
  return std::ranges::any_of(scopes, [&](ApiKeyScope s) { return std::ranges::find(wanted, s) != wanted.end(); });
}

bool is_one_of(std::string_view t, std::initializer_list<std::string_view> names) {
  return std::ranges::find(names, t) != names.end();
}

constexpr ApiKeyScope R = ApiKeyScope::ReadOnly;
constexpr ApiKeyScope C = ApiKeyScope::Chat;
constexpr ApiKeyScope A = ApiKeyScope::Alerts;
constexpr ApiKeyScope S = ApiKeyScope::StudioControl;
constexpr ApiKeyScope G = ApiKeyScope::GoLive;
constexpr ApiKeyScope T = ApiKeyScope::Settings;

}  // namespace

bool frame_allowed_for_key(std::span<const ApiKeyScope> scopes, std::string_view frame) {
  // Settings alone opens nothing, not even "hello". Beside another scope it does count: Settings
  // with Chat gets "links", which Chat alone doesn't.
  if (std::ranges::all_of(scopes, [](ApiKeyScope s) { return s == T; })) return false;  // empty included
  auto parsed = json::parse_value(frame);
  if (!parsed) return false;
  const std::string* type = text_member(*parsed, "type");
  if (!type) return false;
  const std::string_view t = *type;

  if (is_one_of(t, {"hello", "resync", "status"})) return true;
  if (t == "event") {
    const std::string* kind = text_member(*parsed, "data", "kind", "type");
    // An event without a readable kind is treated as not chat, so it needs ReadOnly or Alerts.
    const bool chat_kind = kind && core::is_chat_kind_name(*kind);
    return chat_kind ? holds_any(scopes, {R, C}) : holds_any(scopes, {R, A});
  }
  if (t == "notice") {
    const std::string* key = text_member(*parsed, "data", "key");
    // Holds for every key, ReadOnly included, so it must come before the rules that would let the
    // notice through.
    if (key && key->starts_with("account:")) return false;
    // Follows the "panic" frame and not the other notices: Chat gets it and Alerts doesn't.
    if (key && *key == "panic") return holds_any(scopes, {R, C});
    return holds_any(scopes, {R, A, S, G});
  }
  if (is_one_of(t, {"queue", "goals"})) return holds_any(scopes, {R, A});
  if (t == "links") return holds_any(scopes, {R, A, T});
  if (is_one_of(t, {"held", "held_resolved", "panic", "chatter", "chat_highlight", "poll", "giveaway", "smart_mod"})) {
    return holds_any(scopes, {R, C});
  }
  if (t == "tts_pending") return holds_any(scopes, {R, C, A});
  if (t == "counter") return holds_any(scopes, {R, C, S});
  if (t == "golive") return holds_any(scopes, {R, G, S});
  if (is_one_of(t, {"brb", "obs_health", "live_alert", "lane", "marker", "show"})) return holds_any(scopes, {R, S, G});
  if (t == "update") return holds_any(scopes, {R});
  return false;
}

}  // namespace corvalith::server
