/*
 * Describes the pre-flight checklist and the request that runs one of its fixes. A view holds
 * rows, a row may hold a fix, and the fix's `href` can be the action that the request sends back.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

SchemaMap preflight_schemas() {
  SchemaMap m;
  m.add("ChecklistFix", object()
                            .prop("label", text().desc("The fix button's text."))
                            .prop("href", text().desc("A page route (\"#/...\"), or an \"action:...\" for "
                                                      "POST /show/preflight/fix."))
                            .req({"label", "href"}));
  // `fix` is required but may be null: a row with nothing to repair still writes the key.
  m.add("ChecklistRow", object()
                            .prop("id", text().desc("The row's stable key, such as \"obs\", \"mic:Mic\" or \"disk\"."))
                            .prop("label", text())
                            .prop("status", text().one_of_texts({"ok", "warn", "fail", "skip"}))
                            .prop("detail", text())
                            .prop("fix", ref_or_null("ChecklistFix"))
                            .req({"id", "label", "status", "detail", "fix"}));
  m.add("PreflightView", object()
                             .desc("The pre-flight checklist, built afresh.")
                             .prop("checks", array(ref("ChecklistRow")))
                             .prop("ready", boolean().desc("true when no row fails."))
                             .req({"checks", "ready"}));
  // The prefix is optional so that a fix's `href`, such as `action:unmute:Mic`, can be sent as it
  // stands. The action contains input and scene names, so it is free text and not a fixed list.
  m.add("PreflightFixRequest",
        object()
            .prop("action", text().desc("unmute:<input>, show:<scene>/<source> or start_replay_buffer, with or "
                                        "without a leading \"action:\"."))
            .req({"action"}));
  return m;
}

}  // namespace corvalith::server::spec
