/*
 * Builds two tables of named JSON schemas, one for shared records and answers, the other for
 * request bodies along with some of their answers. Both functions work alike: they start an empty
 * map, add entries through chained builder calls and return the map by value, keeping no entries
 * between calls. Entries point at one another through `ref` with a bare string, and each such name
 * belongs to the same function's map. The compiler checks neither those strings nor the names in
 * `req`, so a rename has to be carried to each place that spells the name.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

// The order of the `add` calls doesn't matter to references: `ref` gets a name and no map, so it
// can't look anything up at this point. `StatusResponse` relies on this, naming `StatusSession`
// before that entry is added.
SchemaMap core_schemas() {
  SchemaMap m;
  // `hint` takes null and is also left out of `req`, so a client has to cope with both a null hint
  // and a missing one. The outer `req` makes the `error` wrapper mandatory: a bare `code` and
  // `message` pair doesn't match.
  m.add("ApiError", object()
                        .prop("error", object()
                                           .prop("code", text())
                                           .prop("message", text())
                                           .prop("hint", or_null("string"))
                                           .req({"code", "message"}))
                        .req({"error"}));
  // `flow` tells the two variants apart. Both require it and fix it to a different constant, so no
  // body can match both: `"flow": "browser"` fails the first variant and leaves the second. A
  // further variant needs a constant of its own.
  m.add("SignInStart",
        one_of({object()
                    .desc("Twitch: the code the user types on Twitch's activation page.")
                    .prop("flow", text().constant("device_code"))
                    .prop("user_code", text())
                    .prop("verification_url", text())
                    .prop("expires_at", integer().desc("Unix milliseconds when the code stops working."))
                    .req({"flow", "user_code", "verification_url", "expires_at"}),
                object()
                    .desc("YouTube: the address to open in the browser.")
                    .prop("flow", text().constant("browser"))
                    .prop("url", text())
                    .req({"flow", "url"})}));
  // A separate entry because `ApiKeyCreate` and `ApiKeySummary` both refer to it. Adding a word
  // here widens what can be asked for and what can be listed in one step.
  m.add("ApiKeyScope", text().one_of_texts({"read_only", "chat", "alerts", "studio_control", "go_live", "settings"}));
  // A name of 1 to 60 characters and at least one scope are needed, so an empty name, a name of 61
  // characters or `"scopes": []` fails. JSON Schema counts characters here, not bytes.
  m.add("ApiKeyCreate", object()
                            .prop("name", text().min_len(1).max_len(60))
                            .prop("scopes", array(ref("ApiKeyScope")).min_items(1))
                            .prop("expires_at", or_null("integer").desc("Optional Unix millisecond expiration timestamp."))
                            .req({"name", "scopes"}));
  // The three nullable times are outside `req`, so a key that was never revoked may show
  // `revoked_at` as null or leave it out.
  m.add("ApiKeySummary", object()
                             .prop("id", text())
                             .prop("name", text())
                             .prop("prefix", text())
                             .prop("scopes", array(ref("ApiKeyScope")))
                             .prop("created_at", integer())
                             .prop("expires_at", or_null("integer"))
                             .prop("last_used_at", or_null("integer"))
                             .prop("revoked_at", or_null("integer"))
                             .req({"id", "name", "prefix", "scopes", "created_at"}));
  // The secret sits beside the summary, not inside it. `ApiKeysView` reuses `ApiKeySummary`, so a
  // `token` member put there would become part of the listing too.
  m.add("ApiKeyCreated",
        object()
            .prop("key", ref("ApiKeySummary"))
            .prop("token", text().desc("Plain secret shown once at creation (`qx_key_<64 hex>`). Never stored or returned again."))
            .req({"key", "token"}));
  // Holds `key_name` as well as `key_id`, so a reader can show an entry without finding its key in
  // the `keys` list.
  m.add("ApiKeyAuditEntry", object()
                                .prop("id", text())
                                .prop("key_id", text())
                                .prop("key_name", text())
                                .prop("method", text())
                                .prop("path", text())
                                .prop("status", integer())
                                .prop("at", integer())
                                .req({"id", "key_id", "key_name", "method", "path", "status", "at"}));
  // Both lists are required, so having no keys or no entries is written as `[]` and not by leaving
  // the member out.
  m.add("ApiKeysView", object()
                           .prop("keys", array(ref("ApiKeySummary")))
                           .prop("audit", array(ref("ApiKeyAuditEntry")))
                           .req({"keys", "audit"}));
  // `value` is required yet takes null, so a missing number has to be written out. The minimum of
  // 0 binds numbers only under JSON Schema: null passes, 0 passes, -1 fails. Nothing ties `value`
  // to `status`, which leaves an `error` total free to carry the last good number.
  m.add("ChannelTotal",
        object()
            .desc("One total. `value` is the last good number (null when hidden or unavailable). `rounded`: the platform "
                  "shows 3 digits above 1,000 (YouTube). `since_connected`: counted by Corvalith from the follows and subs "
                  "it saw (Kick followers), not read from the platform.")
            .prop("value", or_null("integer").min(0))
            .prop("status", text().one_of_texts({"ok", "hidden", "unavailable", "error"}))
            // The record writes null for a total without a reason or an answer yet.
            .prop("reason", or_null("string").desc("Why it is not `ok`: `hidden`, `needs_affiliate`, `not_available`, `reconnect` or `failed`."))
            .prop("rounded", boolean())
            .prop("since_connected", boolean())
            .prop("updated_at",
                  or_null("integer").desc("Unix ms of the platform's last answer; for a `since_connected` count, when it last moved."))
            .req({"value", "status", "rounded", "since_connected"}));
  // Two maps with free keys, one inside the other, so a count is reached as
  // `totals.twitch.followers`. The keys aren't declared as members: another platform or total
  // changes the description but not the shape. With nothing connected, an empty `totals` object
  // still matches.
  m.add("ChannelTotalsResponse",
        object()
            .desc("Platform (`twitch`, `youtube`, `kick`), then total (`followers`, `paid_subs`). Only connected platforms "
                  "appear; YouTube has no `paid_subs`.")
            .prop("totals", object().more(object().more(ref("ChannelTotal"))))
            .req({"totals"}));
  // `live` names its three platforms and requires them all, so a client can read `live.kick`
  // without checking that it exists. `connectors` declares no members, so the same shortcut
  // doesn't hold there.
  m.add("StatusResponse",
        object()
            .prop("version", text())
            .prop("port", integer())
            .prop("setup_done", boolean())
            .prop("headless", boolean().desc("true on the headless server: there is no Studio, so its stats are not asked for."))
            .prop("connectors", object().desc("Per platform (and `obs`, `relay`): its link state."))
            .prop("live", object()
                              .prop("twitch", boolean())
                              .prop("youtube", boolean())
                              .prop("kick", boolean())
                              .req({"twitch", "youtube", "kick"})
                              .desc("Whether each channel is live. Facebook has no member."))
            .prop("panic", boolean())
            .prop("safe_mode", object())
            .prop("session", ref("StatusSession"))
            .req({"version", "port", "setup_done", "connectors", "headless", "live", "panic", "safe_mode", "session"}));
  // Called once for `latest_tip` and once for `top_tip`, which keeps the two alike. The type says
  // just array or null; the order inside is carried by the description. A tip of 5 euros would be
  // `["viewer1", {"currency": "EUR", "minor": 500}]`.
  const auto tip_pair = [] {
    return or_null("array").desc("The supporter's name, then the amount as {currency, minor}.");
  };
  // All twelve members are in `req`, the nullable ones included, so before the first stream
  // `started_at` is written as null. A new member has to go into both the `prop` chain and `req`,
  // or the promise in the description breaks. `tips` is a list because sums in different
  // currencies can't be added up.
  m.add("StatusSession",
        object()
            .desc("The stream session: counts since the first platform went live, every member always present.")
            .prop("started_at", or_null("integer").desc("Unix ms; null before the first stream of this run."))
            .prop("follows", integer())
            .prop("subs", integer())
            .prop("bits", integer())
            .prop("peak_viewers", integer())
            .prop("latest_follower", or_null("string"))
            .prop("latest_sub", or_null("string").desc("The latest subscriber, or gifter of a batch."))
            .prop("latest_tip", tip_pair())
            .prop("top_tip", tip_pair())
            .prop("chat_lines", object().more(integer()).desc("Chat lines per platform that has any."))
            .prop("tips", array(object().prop("currency", text()).prop("minor", integer())).desc("One total per currency."))
            .prop("credits", object().desc("The end credits as the credits overlay shows them."))
            .req({"started_at", "follows", "subs", "bits", "peak_viewers", "latest_follower", "latest_sub", "latest_tip",
                  "top_tip", "chat_lines", "tips", "credits"}));
  // `rule_id` is the one member outside `req`, and it also takes null, so an alert without a rule
  // can be sent either way. A `duration_ms` of 0 is allowed.
  m.add("RenderedAlert", object()
                             .desc("An alert as the overlays get it.")
                             .prop("alert_id", text())
                             .prop("event_id", text())
                             .prop("rule_id", or_null("string"))
                             .prop("kind", text())
                             .prop("platform", text())
                             .prop("title", text())
                             .prop("body", text())
                             .prop("duration_ms", integer().min(0))
                             .prop("test", boolean())
                             .req({"alert_id", "event_id", "kind", "platform", "title", "body", "duration_ms", "test"}));
  // Wraps the alert instead of extending it. `RenderedAlert` then stays the same whether the alert
  // is playing or waiting, and the times that belong to the queue stay outside it.
  m.add("PlayingAlert", object()
                            .prop("alert", ref("RenderedAlert"))
                            .prop("started_at", integer())
                            .req({"alert", "started_at"}));
  m.add("WaitingAlert", object()
                            .prop("alert", ref("RenderedAlert"))
                            .prop("priority", integer())
                            .prop("enqueued_at", integer())
                            .req({"alert", "priority", "enqueued_at"}));
  // `playing` is required but nullable, so an idle queue reads `"playing": null, "waiting": []`.
  // That lets a client tell an idle queue from an incomplete answer.
  m.add("AlertQueueState", object()
                               .desc("The alert queue after the request's own change; the live `queue` frame carries the same.")
                               .prop("paused", boolean())
                               .prop("muted", boolean())
                               .prop("playing", ref_or_null("PlayingAlert"))
                               .prop("waiting", array(ref("WaitingAlert")))
                               .req({"paused", "muted", "playing", "waiting"}));
  // By the rule for `id`, a file named `1700000000000-daily.db` has the id `1700000000000-daily`.
  m.add("BackupInfo", object()
                          .prop("id", text().desc("The file name without `.db`: its time in Unix ms, `-` and its kind."))
                          .prop("bytes", integer().min(0))
                          .prop("created_at", integer())
                          .prop("reason", text().one_of_texts({"daily", "manual", "migration", "restore", "update", "import", "other"}))
                          .prop("version", or_null("string").desc("The version that made it; null when not recorded."))
                          .req({"id", "bytes", "created_at", "reason", "version"}));
  // The body is the bare array, with no object around it. JSON Schema can't express a sort order,
  // so newest first is a duty of the code that fills the list.
  m.add("BackupList", array(ref("BackupInfo")).desc("Newest first."));
  // Equal minimum and maximum fix the code at exactly ten characters, so 9 or 11 fail. The
  // alphabet is given in words, not as a pattern; it leaves out 0, 1, I, L and O, which are easily
  // misread. Two minutes put `expires_at` 120,000 ms after the code is made.
  m.add("PairCodeResponse",
        object()
            .prop("code", text().min_len(10).max_len(10).desc("Ten characters of `23456789ABCDEFGHJKMNPQRSTUVWXYZ`."))
            .prop("expires_at", integer().desc("Unix ms; the code lives two minutes."))
            .prop("lan", object()
                             .prop("active", boolean().desc("The address is this computer's on the local network."))
                             .prop("restart_needed", boolean().desc("LAN access is on but this run listens on this computer only."))
                             .req({"active", "restart_needed"}))
            .prop("url", text().desc("The page a device opens to pair: the origin, `/app/#pair=` and the code."))
            .req({"code", "expires_at", "lan", "url"}));
  m.add("PairRequest", object().prop("code", text()).req({"code"}));
  m.add("PairResponse", object().prop("token", text()).req({"token"}));
  return m;
}

// A member outside `req` may be absent, and one built with `or_null` may also be an explicit null,
// so handlers can meet three cases: a value, null or nothing. Some bodies here have no `req` at
// all, and for those `{}` matches.
SchemaMap request_schemas() {
  // One list feeds both `TestAlertRequest` and `ClonePlatformRuleRequest`, so the two can't drift
  // apart. Being static, the array lasts for the whole program, and a view of it held beyond this
  // call stays valid.
  static constexpr std::string_view kAlertPlatforms[] = {"twitch", "youtube", "kick", "tips"};
  SchemaMap m;
  // The two shapes of `platforms` can't overlap, since one is text and the other an array:
  // `"twitch"` and `["twitch", "kick"]` each match one of them. Inside `reply_to` neither member
  // is required by the schema.
  m.add("ChatSendRequest",
        object()
            .prop("platforms", one_of({text().desc("Either 'all' or a single platform id (e.g. 'twitch')."), array(text())}))
            .prop("text", text().max_len(2000))
            .prop("reply_to", or_null("object").prop("platform", text()).prop("message_id", text()))
            .req({"text", "platforms"}));
  // `seconds` runs from 0 with no upper bound in the schema, so a platform's own longest timeout
  // isn't expressed here.
  m.add("ModTimeoutRequest", object()
                                 .prop("platform", text())
                                 .prop("user_id", text())
                                 .prop("seconds", integer().min(0))
                                 .prop("reason", or_null("string"))
                                 .req({"platform", "user_id", "seconds"}));
  // The length limit applies to strings only, so a null `reason` passes, as does one of 500
  // characters, while 501 fails. `platform` sits inside `user` because a user id means something
  // only together with its platform.
  m.add("ModBanRequest", object()
                             .prop("user", object()
                                               .prop("platform", text())
                                               .prop("user_id", text())
                                               .prop("login", text())
                                               .prop("display_name", or_null("string"))
                                               .req({"platform", "user_id", "login"}))
                             .prop("reason", or_null("string").max_len(500))
                             .prop("everywhere", boolean().desc("Ban on every connected platform, not only this one."))
                             .req({"user"}));
  // Two lists, because a ban on several platforms can go through on one and fail on another within
  // the same request.
  m.add("BanResult", object()
                         .prop("banned", array(text()).desc("Platforms the ban went through on."))
                         .prop("failed", array(object()).desc("Platforms it didn't, with why.")));
  m.add("ModUnbanRequest", object().prop("platform", text()).prop("user_id", text()).req({"platform", "user_id"}));
  // The lower bound is exclusive and the upper one inclusive: 0 fails, 0.5 and 1,000,000,000 pass.
  // It is a number, not an integer, because major units can have a fraction, such as 7.50.
  m.add("TestAlertRequest",
        object()
            .prop("kind", text())
            .prop("platform", text().one_of_texts(kAlertPlatforms).desc("Platform to send the test as. Facebook has no test alerts (400)."))
            .prop("design_id", text().desc("Show the test with this alert design instead of the one in use (404 when unknown, "
                                           "400 when it is not an alert design)."))
            .prop("amount", number().above(0).max(1000000000).desc(
                                "Major units (750 is INR 750), bits, gifted subs, raid viewers or sub months. Above 0, up to "
                                "1,000,000,000. Optional: a sensible default per kind."))
            .req({"kind"}));
  // All four members are required even when nothing waits, so the idle answer is `pending` false
  // and three nulls. `created_ms` is marked 64-bit because a Unix time in ms, around
  // 1,700,000,000,000, is far beyond the 2,147,483,647 that a signed 32-bit integer holds.
  m.add("PendingCrashReport",
        object()
            .prop("pending", boolean().desc("A report is waiting for a yes."))
            .prop("kind", or_null("string").desc("What kind of crash it is; null when nothing is waiting."))
            .prop("created_ms", or_null("integer").int64().desc(
                                    "When the report was made (Unix ms); null when nothing is waiting. Send it back to `/send` "
                                    "so a yes is for the text that was shown."))
            .prop("preview_text", or_null("string").desc("Exactly what a send uploads; null when nothing is waiting."))
            .req({"pending", "kind", "created_ms", "preview_text"}));
  // Takes back the `created_ms` of `PendingCrashReport`, so the two have to keep the same unit and
  // width. With no `req`, `{}` is a valid body.
  m.add("SendPendingReportRequest",
        object().prop("created_ms", integer().int64().desc(
                                        "The `created_ms` of the report that was shown. If another report is waiting now the "
                                        "answer is 409 and nothing is sent. Leave it out to send whatever is waiting.")));
  m.add("SendPendingReportResult",
        object()
            .prop("sent", boolean())
            // The record writes null for a total without a reason or an answer yet.
            .prop("reason", or_null("string").desc("When `sent` is false: `relay_too_old`, `rate_limited`, `too_large`, `rejected` or "
                                        "`relay_unavailable`. The report stays on this PC."))
            .req({"sent"}));
  // `more(true)` leaves the members of `rule` open, so this entry doesn't check the fields of an
  // AlertRule. Null and absent both mean that no override was given.
  m.add("ClonePlatformRuleRequest",
        object()
            .prop("platform", text().one_of_texts(kAlertPlatforms).desc("Alert-capable platform to clone the rule for."))
            .prop("rule", or_null("object").more(true).desc("Optional AlertRule override for the cloned platform rule."))
            .req({"platform"}));
  m.add("ObsSceneRequest", object().prop("scene", text()).req({"scene"}));
  // `scene` is required beside `item_id` because OBS numbers items per scene, so the same id can
  // occur in two scenes.
  m.add("ObsSourceVisibilityRequest", object()
                                          .prop("scene", text())
                                          .prop("item_id", integer())
                                          .prop("visible", boolean())
                                          .req({"scene", "item_id", "visible"}));
  m.add("ObsMuteRequest", object().prop("input", text()).prop("muted", boolean()).req({"input", "muted"}));
  // Array order carries meaning at both levels, so neither list may be re-sorted on the way.
  // `current` and an item's `kind` are required yet nullable, so they are written as null instead
  // of being left out.
  m.add("ObsScenes",
        object()
            .desc("OBS's scenes from its top one down, each with its items in OBS's order.")
            .prop("current", or_null("string").desc("OBS's program scene."))
            .prop("scenes", array(object()
                                      .prop("name", text())
                                      .prop("items", array(object()
                                                               .prop("id", integer())
                                                               .prop("source", text())
                                                               .prop("enabled", boolean())
                                                               .prop("kind", or_null("string")
                                                                                 .desc("Null for a scene or group."))
                                                               .req({"id", "source", "enabled", "kind"})))
                                      .req({"name", "items"})))
            .req({"current", "scenes"}));
  m.add("ObsInputs", array(object().prop("name", text()).prop("kind", text()).req({"name", "kind"})));
  m.add("ObsStreamState", object().prop("streaming", boolean()).req({"streaming"}));
  m.add("StudioSceneCreate", object()
                                 .prop("name", text())
                                 .prop("vertical", boolean().desc("A scene of the vertical canvas; it must be on."))
                                 .req({"name"}));
  // The numbers may be fractions and have no minimum, so a box can start at a negative `x` or `y`.
  m.add("StudioItemBox",
        object().prop("x", number()).prop("y", number()).prop("w", number()).prop("h", number()).req({"x", "y", "w", "h"}));
  m.add("MomentMarkerCreate", object().prop("label", text()).prop("kind", text()).req({"label"}));
  // `stream` needs three answers: true, false, and null or absent for the settings' choice. A
  // handler that reads absent as false would lose the third.
  m.add("ShowStartRequest",
        object()
            .prop("force", boolean().desc("true: start without the pre-flight checklist."))
            .prop("stream", or_null("boolean").desc("Start the stream as a step; null or absent: the show settings decide.")));
  m.add("ShowEndRequest",
        object().prop("now", boolean().desc("true: stop the stream at once, without the delay and whatever the show "
                                            "settings say.")));
  // The status words stand in the description and not in a fixed list, so a validator accepts
  // other text. `detail` is required and not nullable, so a step with nothing to add still needs a
  // string.
  m.add("ShowStep", object()
                        .prop("id", text())
                        .prop("label", text())
                        .prop("status", text().desc("done, skipped, failed or waiting"))
                        .prop("detail", text())
                        .req({"id", "label", "status", "detail"}));
  // The three nullable members are required as well, so a run without a countdown still writes
  // `countdown_ends_at` as null.
  m.add("ShowRun", object()
                       .prop("id", text())
                       .prop("phase", text().desc("starting, countdown, live or ended"))
                       .prop("started_at", integer())
                       .prop("countdown_ends_at", or_null("integer"))
                       .prop("live_scene", or_null("string"))
                       .prop("ended_at", or_null("integer"))
                       .prop("steps", array(ref("ShowStep")))
                       .req({"id", "phase", "started_at", "countdown_ends_at", "live_scene", "ended_at", "steps"}));
  // Wrapping the run gives "no show" a proper object body, `{"show": null}`.
  m.add("ShowAnswer", object().prop("show", ref_or_null("ShowRun")).req({"show"}));
  // Declares no members, so this entry doesn't tell a client which settings exist, and a new
  // setting needs no change here.
  m.add("SettingsPatch", object().desc("Partial update of non-sensitive local application preferences."));
  return m;
}

}  // namespace corvalith::server::spec
