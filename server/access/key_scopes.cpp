/*
 * Decides whether a set of API-key scopes may call a method and path. check_key_scope splits the
 * path, then tries the tables in a fixed order: routes closed to keys, routes open to a key with
 * at least one scope, then the allow list of each scope held. The first match settles the answer,
 * and no match means no. The tables are constant, so calls share no changing state. Rules match
 * whole segments, where * stands for one segment and a closing ** for one or more, so a new route
 * stays closed until some row matches it.
 */
#include "server/access/key_scopes.hpp"

namespace corvalith::server {

namespace {

constexpr RouteRule kKeyDenyRules[] = {
    {"*", "/api-keys"}, {"*", "/api-keys/**"}, {"*", "/session"}, {"*", "/session/**"},
    {"*", "/accounts"}, {"*", "/accounts/**"}, {"*", "/pro/**"}, {"*", "/tips"}, {"*", "/tips/**"},
    {"*", "/discord"}, {"*", "/discord/**"}, {"*", "/obs/detect"}, {"*", "/diagnostics"},
    {"*", "/diagnostics/**"}, {"*", "/plugins"}, {"*", "/plugins/**"}, {"*", "/export"}, {"*", "/import"},
    {"*", "/import/**"}, {"*", "/designs/import"}, {"*", "/designs/*/export"}, {"*", "/backups/*/restore"},
    {"*", "/updates/*"}, {"*", "/golive/ingest"}, {"*", "/golive/destinations/*/quality"}, {"*", "/golive/test"},
    {"*", "/golive/networks"}, {"*", "/golive/advanced"}, {"*", "/golive/obs/setup"}, {"*", "/golive/obs/restore"},
    {"*", "/golive/vertical/obs/setup"}, {"*", "/golive/vertical/obs/restore"}, {"*", "/golive/ffmpeg"},
    {"*", "/studio/engine/settings"}, {"*", "/studio/remote-control"}, {"*", "/studio/remote-control/**"},
    {"*", "/studio/guests"}, {"*", "/studio/guests/**"}, {"*", "/studio/engine/log"}, {"*", "/studio/engine/log/**"},
    {"*", "/studio/engine/pick-file"}, {"*", "/studio/engine/web-window"}, {"*", "/studio/engine/restart"},
    {"*", "/studio/engine/missing-files"}, {"*", "/studio/engine/missing-files/**"},
    {"*", "/studio/engine/obs-collections"}, {"*", "/studio/engine/obs-collections/**"},
    {"*", "/studio/engine/streamlabs-collections"}, {"*", "/studio/engine/streamlabs-collections/**"},
    {"*", "/studio/engine/library/*/import"}, {"*", "/studio/engine/library/*/export"},
    {"*", "/studio/engine/library/*/*/export"}, {"*", "/studio/engine/library/collections/overlay/**"},
    {"*", "/studio/engine/screen-access/fix"}, {"*", "/studio/engine/remux"}, {"*", "/studio/engine/keys/capture"},
    {"PUT", "/obs"},
    {"POST", "/media"}, {"POST", "/golive/destinations"}, {"POST", "/golive/new-key"}, {"POST", "/speech/models/*"},
    {"DELETE", "/golive/destinations/*"}, {"DELETE", "/speech/models/*"},
};

// A key holding at least one scope may read these, whichever scope it is, so the lists below need
// not repeat them. A key with no scopes is turned away before this table is tried.
constexpr RouteRule kKeyAlwaysRules[] = {{"GET", "/status"}, {"GET", "/openapi.json"}, {"GET", "/asyncapi.json"}};

constexpr RouteRule kReadOnlyRules[] = {
    {"GET", "/live"}, {"GET", "/themes"}, {"GET", "/updates"}, {"GET", "/stats/session"},
    {"GET", "/channel-totals"}, {"GET", "/recap"}, {"GET", "/recap/summary"}, {"GET", "/credits"},
    {"GET", "/insights/supporters"}, {"GET", "/designs"}, {"GET", "/designs/active-alert"}, {"GET", "/designs/*"},
    {"GET", "/alert-rules"}, {"GET", "/queue"}, {"GET", "/events"}, {"GET", "/events/*/why"}, {"GET", "/goals"},
    {"GET", "/chat"}, {"GET", "/chat/highlight"}, {"GET", "/mod/bans"}, {"GET", "/mod/panic"},
    {"GET", "/mod/panic/config"}, {"GET", "/mod/held"}, {"GET", "/mod/filters"}, {"GET", "/viewers/*/*"},
    {"GET", "/viewers/*/*/note"}, {"GET", "/commands"}, {"GET", "/timers"}, {"GET", "/autoreplies"},
    {"GET", "/autoreplies/starters"}, {"GET", "/loyalty"}, {"GET", "/loyalty/leaderboard"},
    {"GET", "/loyalty/viewers/*/*"}, {"GET", "/polls/capabilities"}, {"GET", "/polls/current"},
    {"GET", "/giveaways/current"}, {"GET", "/welcome"}, {"GET", "/tts"}, {"GET", "/tts/pending"},
    {"GET", "/tts/voices"}, {"GET", "/music"}, {"GET", "/obs/scenes"}, {"GET", "/obs/inputs"}, {"GET", "/obs/stream"},
    {"GET", "/obs/health"}, {"GET", "/golive"}, {"GET", "/golive/quality-options"}, {"GET", "/golive/picture"},
    {"GET", "/studio/engine"}, {"GET", "/studio/engine/scenes"}, {"GET", "/studio/engine/sources"},
    {"GET", "/studio/engine/stats"}, {"GET", "/studio/engine/stream"}, {"GET", "/transcript"}, {"GET", "/counters"},
    {"GET", "/quotes"}, {"GET", "/modules"}, {"GET", "/stream-info"}, {"GET", "/stream-info/categories"},
    {"GET", "/stream-info/categories/as"}, {"GET", "/show"}, {"GET", "/show/config"}, {"GET", "/show/preflight"},
    {"GET", "/show/alerts"}, {"GET", "/moments/config"}, {"GET", "/moments/lane"}, {"GET", "/moments/markers"},
    {"GET", "/moments/markers/export"}, {"GET", "/automations"}, {"GET", "/links"}, {"GET", "/labels"},
};

// Scopes do not inherit from each other, so the reads that chat work needs are repeated here from
// the read-only list; without them a key with Chat alone could send a message but not read the
// chat. The event list and the alert queue are absent, in line with the live socket, where a Chat
// key gets chat messages but no follows.
constexpr RouteRule kChatRules[] = {
    {"GET", "/live"}, {"GET", "/chat"}, {"GET", "/chat/highlight"}, {"GET", "/mod/bans"}, {"GET", "/mod/panic"},
    {"GET", "/mod/panic/config"}, {"GET", "/mod/held"}, {"GET", "/mod/filters"}, {"GET", "/viewers/*/*"},
    {"GET", "/viewers/*/*/note"}, {"GET", "/commands"}, {"GET", "/timers"}, {"GET", "/autoreplies"},
    {"GET", "/autoreplies/starters"}, {"GET", "/loyalty"}, {"GET", "/loyalty/leaderboard"},
    {"GET", "/loyalty/viewers/*/*"}, {"GET", "/polls/capabilities"}, {"GET", "/polls/current"},
    {"GET", "/giveaways/current"}, {"GET", "/welcome"}, {"GET", "/tts"}, {"GET", "/tts/pending"},
    {"GET", "/tts/voices"}, {"GET", "/counters"}, {"GET", "/quotes"}, {"GET", "/modules"},
    {"POST", "/chat/send"}, {"POST", "/chat/highlight"}, {"POST", "/mod/delete"}, {"POST", "/mod/timeout"},
    {"POST", "/mod/ban"}, {"POST", "/mod/unban"}, {"POST", "/mod/panic"}, {"POST", "/mod/held/*/release"},
    {"POST", "/mod/held/*/drop"}, {"POST", "/commands"}, {"POST", "/commands/starter"}, {"POST", "/timers"},
    {"POST", "/autoreplies"}, {"POST", "/autoreplies/try"}, {"POST", "/loyalty/viewers/*/*/adjust"},
    {"POST", "/polls"}, {"POST", "/polls/current/end"}, {"POST", "/giveaways"}, {"POST", "/giveaways/current/*"},
    {"POST", "/tts/preview"}, {"POST", "/tts/*/approve"}, {"POST", "/tts/*/reject"}, {"POST", "/counters"},
    {"POST", "/counters/*/change"}, {"POST", "/quotes"},
    {"PUT", "/mod/panic/config"}, {"PUT", "/mod/filters"}, {"PUT", "/viewers/*/*/note"}, {"PUT", "/commands/*"},
    {"PUT", "/timers/*"}, {"PUT", "/autoreplies/order"}, {"PUT", "/autoreplies/*"}, {"PUT", "/loyalty"},
    {"PUT", "/welcome"}, {"PUT", "/tts"}, {"PUT", "/counters/*"}, {"PUT", "/quotes/*"}, {"PUT", "/modules"},
    {"DELETE", "/chat/highlight"}, {"DELETE", "/commands/*"}, {"DELETE", "/timers/*"}, {"DELETE", "/autoreplies/*"},
    {"DELETE", "/polls/current"}, {"DELETE", "/giveaways/current"}, {"DELETE", "/counters/*"},
    {"DELETE", "/quotes/*"},
};

constexpr RouteRule kAlertsRules[] = {
    {"GET", "/live"}, {"GET", "/overlays"}, {"GET", "/overlays/*"}, {"GET", "/designs"},
    {"GET", "/designs/active-alert"}, {"GET", "/designs/*"}, {"GET", "/alert-rules"}, {"GET", "/queue"},
    {"GET", "/events"}, {"GET", "/events/*/why"}, {"GET", "/goals"}, {"GET", "/media"}, {"GET", "/media/*"},
    {"GET", "/links"}, {"GET", "/labels"},
    {"POST", "/overlays"}, {"POST", "/overlays/*/regenerate-url"}, {"POST", "/overlays/*/follow-design"},
    {"POST", "/designs"}, {"POST", "/designs/*/duplicate"}, {"POST", "/designs/*/use"}, {"POST", "/alert-rules"},
    {"POST", "/alert-rules/*/clone-platform"}, {"POST", "/test"}, {"POST", "/queue/*"}, {"POST", "/queue/*/remove"},
    {"POST", "/events/*/replay"}, {"POST", "/goals"}, {"POST", "/goals/*/adjust"},
    {"PUT", "/overlays/*"}, {"PUT", "/designs/active-alert"}, {"PUT", "/designs/*"}, {"PUT", "/alert-rules/*"},
    {"PUT", "/goals/*"},
    {"DELETE", "/overlays/*"}, {"DELETE", "/designs/*"}, {"DELETE", "/alert-rules/*"}, {"DELETE", "/goals/*"},
};

constexpr RouteRule kStudioControlRules[] = {
    {"GET", "/live"}, {"GET", "/studio/engine"}, {"GET", "/studio/engine/scenes"}, {"GET", "/studio/engine/sources"},
    {"GET", "/studio/engine/stats"}, {"GET", "/studio/engine/scenes/*/items"}, {"GET", "/studio/engine/scenes/*/audio"},
    {"GET", "/studio/engine/sources/*/status"}, {"GET", "/studio/engine/sources/*/media"}, {"GET", "/obs/scenes"},
    {"GET", "/obs/inputs"}, {"GET", "/music"}, {"GET", "/moments/config"}, {"GET", "/moments/lane"},
    {"GET", "/moments/markers"}, {"GET", "/moments/markers/export"}, {"GET", "/show"}, {"GET", "/show/preflight"},
    {"GET", "/show/alerts"},
    {"POST", "/studio/engine/scenes/*/current"}, {"POST", "/studio/engine/sources/*/media"},
    {"POST", "/studio/engine/black"}, {"POST", "/studio/engine/studio-mode/swap"},
    {"POST", "/studio/engine/studio-mode/transition"}, {"POST", "/studio/engine/record"},
    {"POST", "/studio/engine/record/pause"}, {"POST", "/studio/engine/record/split"},
    {"POST", "/studio/engine/record/chapter"}, {"POST", "/studio/engine/replay"},
    {"POST", "/studio/engine/replay/save"}, {"POST", "/studio/engine/virtualcam"},
    {"POST", "/studio/engine/live-alerts/silence"}, {"POST", "/studio/engine/undo"}, {"POST", "/studio/engine/redo"},
    {"POST", "/obs/scene"}, {"POST", "/obs/source"}, {"POST", "/obs/input/mute"}, {"POST", "/obs/replay/save"},
    {"POST", "/obs/brb"}, {"POST", "/overlays/*/add-to-obs"}, {"POST", "/moments/lane/dismiss-all"},
    {"POST", "/moments/lane/*/dismiss"}, {"POST", "/moments/markers"}, {"POST", "/show/live-scene"},
    {"PUT", "/studio/engine/scenes/*/items/*/transform"}, {"PUT", "/studio/engine/scenes/*/items/*/box"},
    {"PUT", "/studio/engine/scenes/*/items/*/crop"}, {"PUT", "/studio/engine/scenes/*/items/*/order"},
    {"PUT", "/studio/engine/sources/*/audio"}, {"PUT", "/studio/engine/transition"},
    {"PUT", "/studio/engine/studio-mode"}, {"PUT", "/studio/engine/studio-mode/preview"},
    {"PUT", "/studio/engine/studio-mode/tbar"}, {"PUT", "/music"}, {"PUT", "/moments/config"},
    {"DELETE", "/moments/markers/*"},
};

constexpr RouteRule kGoLiveRules[] = {
    {"GET", "/live"}, {"GET", "/golive"}, {"GET", "/golive/quality-options"}, {"GET", "/golive/picture"},
    {"GET", "/stream-info"}, {"GET", "/stream-info/categories"}, {"GET", "/stream-info/categories/as"},
    {"GET", "/show"}, {"GET", "/show/config"}, {"GET", "/show/preflight"}, {"GET", "/show/alerts"},
    {"GET", "/obs/stream"}, {"GET", "/obs/health"}, {"GET", "/studio/engine/stream"}, {"GET", "/studio/engine/stats"},
    {"POST", "/golive/destinations/*/test"}, {"POST", "/golive/upload-check"}, {"POST", "/golive/resume/*"},
    {"POST", "/stream-info/apply"}, {"POST", "/stream-info/presets"}, {"POST", "/show/preflight/fix"},
    {"POST", "/show/start"}, {"POST", "/show/countdown/*"}, {"POST", "/show/live-scene"}, {"POST", "/show/end"},
    {"POST", "/obs/stream"}, {"POST", "/obs/health"}, {"POST", "/studio/engine/stream"},
    {"PUT", "/golive/destinations"}, {"PUT", "/golive/protection"}, {"PUT", "/golive/aitum"},
    {"PUT", "/golive/auto-quality"}, {"PUT", "/golive/vertical/source"}, {"PUT", "/golive/vertical/cut"},
    {"PUT", "/stream-info/presets/*"}, {"PUT", "/show/config"},
    {"DELETE", "/stream-info/presets/*"},
};

constexpr RouteRule kSettingsRules[] = {
    {"GET", "/settings"}, {"GET", "/links"}, {"GET", "/themes"}, {"GET", "/updates"}, {"GET", "/backups"},
    {"GET", "/obs/switcher"}, {"POST", "/setup/complete"}, {"POST", "/backups"}, {"PUT", "/settings"},
    {"PUT", "/links"}, {"PUT", "/obs/switcher"},
};

// Indexed by the scope's ordinal.
constexpr std::span<const RouteRule> kScopeAllowRules[] = {kReadOnlyRules,      kChatRules,   kAlertsRules,
                                                           kStudioControlRules, kGoLiveRules, kSettingsRules};

}  // namespace

// The scope's number is used as the index without a check, so the table must keep the order of the
// enum, and a new scope needs its list at the matching position. The returned span points into
// constant data and stays valid for the life of the program.
std::span<const RouteRule> scope_allow_rules(core::ApiKeyScope scope) {
  return kScopeAllowRules[static_cast<std::size_t>(scope)];
}

// A key without scopes is refused even for /status. For a Chat key, POST /chat/send passes the
// closed routes, misses the three common reads and is found in the Chat list.
bool check_key_scope(std::span<const core::ApiKeyScope> scopes, std::string_view method, std::string_view path) {
  if (scopes.empty()) return false;
  // A path that does not split is refused outright, so the rules never see one with a trailing
  // slash, a query or an encoded slash.
  const auto segments = split_api_path(path);
  // Methods are compared with their case and only the checked ones go on: "get" and HEAD are
  // refused even on /status.
  if (!segments || !is_checked_method(method)) return false;
  // Must stay ahead of both kinds of allow rule, since these return true at their first match.
  // With this order a key holding all six scopes still gets no for /api-keys.
  if (any_rule_matches(kKeyDenyRules, method, *segments)) return false;
  if (any_rule_matches(kKeyAlwaysRules, method, *segments)) return true;
  // Scopes add up, so their order and repeats do not change the answer.
  for (const core::ApiKeyScope scope : scopes) {
    if (any_rule_matches(scope_allow_rules(scope), method, *segments)) return true;
  }
  // A route that no list names is refused, which also covers paths that do not exist.
  return false;
}

}  // namespace corvalith::server
