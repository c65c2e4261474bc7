/*
 * Builds two groups of the API document: the store (catalog, installed items, install links, undo)
 * and the polls. Larger views are put together from smaller named schemas through ref(), so an
 * item, a creator or an undo summary is described once and pointed to from each place that shows
 * it. A reference is only a path in text, so the order of the add() calls doesn't matter, but the
 * names must match. The value lists at the top are shared by several store schemas, while the
 * polls keep their own platform list.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// Used for catalog items and for installed ones, so a new kind added here reaches both. A named
// array goes to the span overload of one_of_texts; lists written in braces take the
// initializer_list one.
constexpr std::string_view kKinds[] = {"theme", "alert", "widget", "overlay", "plugin"};
// Three formats serve five kinds, so a kind can't be worked out from a format alone. The schemas
// carry both and don't tie one to the other.
constexpr std::string_view kFormats[] = {"corvadesign", "corvaalert", "corvaplugin"};
// Shared by the undo summary, the mutation result and the undo result, so an action is spelled the
// same when it is made and when it is taken back.
constexpr std::string_view kActions[] = {"install", "update", "uninstall"};

Schema texts() { return array(text()); }

// The nested parts are built first as locals, then moved into the item. Each local is empty of use
// after its move, so a part needed twice would have to be copied or made a named schema.
Schema store_item() {
  // All four members are required: a package is never described by its address without its hash
  // and size.
  Schema package = object()
                       .prop("format", text().one_of_texts(kFormats))
                       .prop("url", text())
                       .prop("sha256", text())
                       .prop("size", integer())
                       .req({"format", "url", "sha256", "size"});
  Schema asset = object()
                     .prop("name", text())
                     .prop("role", text())
                     .prop("url", text())
                     .prop("sha256", text())
                     .prop("size", integer())
                     .prop("mime", text())
                     .req({"name", "role", "url", "sha256", "size", "mime"});
  // The average is a number, as it can fall between whole ratings; the two counts are integers.
  Schema stats = object()
                     .prop("installs", integer())
                     .prop("rating_avg", number())
                     .prop("rating_count", integer())
                     .req({"installs", "rating_avg", "rating_count"});
  // Equal minimum and maximum make the palette exactly three entries. Only palette, style and
  // motion are required; the others may be missing or null. `custom_alert` lists properties on a
  // type that also allows null, which works because `properties` applies to objects only, so null
  // still passes.
  Schema preview = object()
                       .prop("palette", texts().min_items(3).max_items(3))
                       .prop("style", text().one_of_texts({"minimal", "bold", "retro", "playful", "tech", "cozy"}))
                       .prop("motion", text().one_of_texts({"still", "smooth", "lively", "bouncy"}))
                       .prop("headline", or_null("string"))
                       .prop("subline", or_null("string"))
                       .prop("layers_hint", or_null("integer"))
                       .prop("design", or_null("object").desc("A design, as `GET /designs/{id}` returns one."))
                       .prop("custom_alert", or_null("object")
                                                 .prop("html", text())
                                                 .prop("css", text())
                                                 .prop("fields", array(object()))
                                                 .prop("field_values", object().more(true)))
                       .req({"palette", "style", "motion"});
  // Fifteen members are required. Among them `min_app_version` and `installed_version` may be
  // null, so their keys must be present even when there is nothing to tell. Others, such as
  // `tags`, `plugin_kind`, `alert_events` and both timestamps, may be missing altogether, and a
  // reader has to allow for that.
  return object()
      .prop("id", text())
      .prop("kind", text().one_of_texts(kKinds))
      .prop("title", text())
      .prop("summary", text())
      .prop("version", text())
      .prop("creator_id", text())
      .prop("tags", texts())
      .prop("license", text())
      .prop("sandboxed", boolean())
      .prop("plugin_kind", or_null("string"))
      .prop("plugin_actions", texts())
      .prop("alert_events", array(text().one_of_texts({"follow", "sub", "resub", "gift", "member", "bits", "kicks", "jewels",
                                                       "tip", "superchat", "raid", "redeem"})))
      .prop("featured", boolean())
      .prop("min_app_version", or_null("string").desc("The oldest Corvalith that can use the item; null means any."))
      .prop("needs_newer_app", boolean().desc("This Corvalith is older than `min_app_version`: the item is listed, but "
                                              "install and update answer 409 `store_needs_newer_app` until Corvalith is updated."))
      .prop("created_at", integer())
      .prop("updated_at", integer())
      .prop("package", std::move(package))
      .prop("assets", array(std::move(asset)))
      .prop("stats", std::move(stats))
      .prop("preview", std::move(preview))
      .prop("installed_version", or_null("string"))
      .prop("update_available", boolean())
      .req({"id", "kind", "title", "summary", "version", "creator_id", "license", "package", "assets", "stats", "preview",
            "installed_version", "update_available", "min_app_version", "needs_newer_app"});
}

}  // namespace

SchemaMap store_schemas() {
  SchemaMap m;
  m.add("StoreIdRequest",
        object().prop("id", text().desc("A catalog item id (3 to 80 of a-z, 0-9, `.`, `-`, `_`).")).req({"id"}));
  // No required list, so {} is valid and means the latest action. A token that is present has to
  // be a non-empty string: the type refuses null and the minimum length refuses "", which keeps
  // either from being read as "left out".
  m.add("StoreUndoRequest",
        object()
            .desc("Leave `token` out to undo the latest action. A `token` that is there (even null or empty) must be the "
                  "latest's own: 400 `store_undo_bad_token` if it is not text, 404 `store_undo_unknown`, 409 "
                  "`store_undo_out_of_order`; 409 `store_undo_conflict` when the user's own default look was edited since "
                  "a removal put it back.")
            .prop("token", text().min_len(1)));
  // `maxLength` counts characters, so the limit is 512 characters and not bytes. The accepted link
  // forms are given in the description; the schema itself only checks for a text of that length.
  m.add("StoreLinkRequest",
        object()
            .prop("uri", text().max_len(512).desc("`corvalith://store/install/<id>`, `corvalith://install/<id>` or "
                                                  "`corvalith://store/item/<id>`, with an optional `?v=<version>`."))
            .req({"uri"}));
  // Its token is what StoreUndoRequest takes back. The title is carried beside the id, so an undo
  // can be offered by name without looking the item up.
  m.add("StoreUndoSummary", object()
                                .prop("token", text())
                                .prop("action", text().one_of_texts(kActions))
                                .prop("item_id", text())
                                .prop("item_title", text())
                                .prop("created_at", integer().desc("Unix milliseconds."))
                                .req({"token", "action", "item_id", "item_title", "created_at"}));
  // `links` is optional, and inside it each site is optional and may be null too. A reader has to
  // handle a missing object, a missing site and a null site alike.
  m.add("StoreCreator", object()
                            .prop("id", text())
                            .prop("name", text())
                            .prop("handle", text())
                            .prop("bio", text())
                            .prop("verified", boolean())
                            .prop("links", object()
                                               .prop("website", or_null("string"))
                                               .prop("twitch", or_null("string"))
                                               .prop("youtube", or_null("string"))
                                               .prop("github", or_null("string")))
                            .req({"id", "name", "handle"}));
  // Registered under a name so that the catalog and the link preview can both refer to it.
  m.add("StoreItem", store_item());

  // All 17 members are required; absence is told by null in `plugin_id`, `undo_token` and
  // `latest_version`, never by a missing key. The creator's name is kept here beside the id,
  // unlike in StoreItem, because StoreInstalledView has no creators list to look it up in.
  m.add("StoreInstalledItem",
        object()
            .prop("item_id", text())
            .prop("kind", text().one_of_texts(kKinds))
            .prop("format", text().one_of_texts(kFormats))
            .prop("title", text())
            .prop("version", text())
            .prop("creator_id", text())
            .prop("creator_name", text())
            .prop("installed_at", integer())
            .prop("updated_at", integer())
            .prop("package_sha256", text())
            .prop("design_ids", texts())
            .prop("rule_ids", texts())
            .prop("plugin_id", or_null("string"))
            .prop("can_undo", boolean().desc("This item's action is the latest one, so it can be undone."))
            .prop("undo_token", or_null("string"))
            .prop("latest_version", or_null("string"))
            .prop("update_available", boolean())
            .req({"item_id", "kind", "format", "title", "version", "creator_id", "creator_name", "installed_at",
                  "updated_at", "package_sha256", "design_ids", "rule_ids", "plugin_id", "can_undo", "undo_token",
                  "latest_version", "update_available"}));
  // Items name their maker by `creator_id` only, so `creators` has to come in the same answer to
  // give the names. `last_undo` must be present but may be null.
  m.add("StoreCatalogView", object()
                                .prop("version", integer())
                                .prop("generated_at", integer())
                                .prop("fetched_at", integer())
                                .prop("stale", boolean())
                                .prop("creators", array(ref("StoreCreator")))
                                .prop("items", array(ref("StoreItem")))
                                .prop("installed", array(ref("StoreInstalledItem")))
                                .prop("last_undo", ref_or_null("StoreUndoSummary"))
                                .prop("warnings", texts())
                                .req({"version", "generated_at", "fetched_at", "stale", "creators", "items", "installed",
                                      "last_undo", "warnings"}));
  // The same `installed` and `last_undo` members as in StoreCatalogView, without the catalog, so
  // code that reads them there can read them here.
  m.add("StoreInstalledView", object()
                                  .prop("installed", array(ref("StoreInstalledItem")))
                                  .prop("last_undo", ref_or_null("StoreUndoSummary"))
                                  .req({"installed", "last_undo"}));
  // `installed` may be null but `undo` may not: an install, an update and an uninstall each answer
  // with a token for taking them back.
  m.add("StoreMutationResult",
        object()
            .prop("action", text().one_of_texts(kActions))
            .prop("installed", ref_or_null("StoreInstalledItem"))
            .prop("designs", array(object()).desc("The designs the action added (designs, as `GET /designs/{id}` returns them)."))
            .prop("undo", ref("StoreUndoSummary"))
            .req({"action", "installed", "designs", "undo"}));
  // `installed` is a list of items here, whereas in StoreMutationResult it is one item or null.
  // Code handling both answers can't share the reading of that member.
  m.add("StoreUndoResult", object()
                               .prop("reverted_action", text().one_of_texts(kActions))
                               .prop("item_id", text())
                               .prop("item_title", text())
                               .prop("installed", array(ref("StoreInstalledItem")))
                               .req({"reverted_action", "item_id", "item_title", "installed"}));
  // The item and its creator can't be null, so a preview always describes a known item, while
  // `installed` may be null. `action` has its own two values and isn't one of kActions. The
  // constant makes true the only valid value of `requires_confirmation`, so a client may not
  // expect a preview that skips the question.
  m.add("StoreLinkPreview",
        object()
            .prop("uri", text())
            .prop("action", text().one_of_texts({"install", "view"}))
            .prop("item", ref("StoreItem"))
            .prop("creator", ref("StoreCreator"))
            .prop("installed", ref_or_null("StoreInstalledItem"))
            .prop("update_available", boolean())
            .prop("safety_notes", texts().desc("What is already true, and what will be checked when the person installs."))
            .prop("requires_confirmation", boolean().constant(true))
            .req({"uri", "action", "item", "creator", "installed", "update_available", "safety_notes",
                  "requires_confirmation"}));
  return m;
}

SchemaMap poll_schemas() {
  // One list for PlatformPollCapability and PlatformPollStatus, so both name the same platforms.
  constexpr std::string_view kPlatforms[] = {"twitch", "youtube", "kick"};
  SchemaMap m;
  // `minimum` and `maximum` apply to numbers only, so a null duration passes while 9 fails and 10
  // passes. The duration isn't required either. The default of `chat_fallback` is a note to the
  // reader: checking against a schema doesn't fill it in.
  m.add("PollSpec", object()
                        .prop("question", text().min_len(1).max_len(120))
                        .prop("options", array(text()).min_items(2).max_items(5))
                        .prop("duration_s", or_null("integer").min(10).max(1800).desc(
                                                "Duration in seconds (10..1800), or null for an untimed poll."))
                        .prop("chat_fallback", boolean().def(true))
                        .req({"question", "options"}));
  // These are figures reported for one platform, not bounds on a request; the bounds of a request
  // are in PollSpec. They can therefore differ between platforms without a change to the schemas.
  m.add("PollLimits", object()
                          .prop("min_options", integer())
                          .prop("max_options", integer())
                          .prop("min_duration_s", integer())
                          .prop("max_duration_s", integer())
                          .prop("supports_no_timer", boolean())
                          .prop("question_chars", integer())
                          .prop("option_chars", integer())
                          .req({"min_options", "max_options", "min_duration_s", "max_duration_s", "supports_no_timer",
                                "question_chars", "option_chars"}));
  // `limits` is required in every mode, even `reconnect_needed`, while `reason` may be missing or
  // null.
  m.add("PlatformPollCapability", object()
                                      .prop("platform", text().one_of_texts(kPlatforms))
                                      .prop("mode", text().one_of_texts({"native", "chat_fallback", "reconnect_needed"}))
                                      .prop("reason", or_null("string"))
                                      .prop("limits", ref("PollLimits"))
                                      .req({"platform", "mode", "limits"}));
  m.add("PollsCapabilities", object().prop("platforms", array(ref("PlatformPollCapability"))).req({"platforms"}));
  // The chat mode is called `chat` here but `chat_fallback` in PlatformPollCapability, so the two
  // `mode` values can't be compared directly.
  m.add("PlatformPollStatus", object()
                                  .prop("platform", text().one_of_texts(kPlatforms))
                                  .prop("mode", text().one_of_texts({"native", "chat"}))
                                  .prop("external_id", or_null("string"))
                                  .prop("state", text().one_of_texts({"active", "ended", "failed_fallback"}))
                                  .prop("note", or_null("string"))
                                  .req({"platform", "mode", "state"}));
  // `ends_at` may be null and isn't required, which suits an untimed poll, so `closed` is the
  // member to ask whether a poll is over. `leaders` is a list and can hold several entries, or
  // none. `platforms` may be missing.
  m.add("PollView",
        object()
            .prop("id", text())
            .prop("question", text())
            .prop("options", array(object().prop("text", text()).prop("votes", integer()).req({"text", "votes"})))
            .prop("total", integer())
            .prop("started_at", integer())
            .prop("ends_at", or_null("integer"))
            .prop("closed", boolean())
            .prop("leaders", array(integer()))
            .prop("platforms", array(ref("PlatformPollStatus")))
            .req({"id", "question", "options", "total", "started_at", "closed", "leaders"}));
  return m;
}

}  // namespace corvalith::server::spec
