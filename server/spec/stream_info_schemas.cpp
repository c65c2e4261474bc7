// The stream-info editor's records: the stream info with its per-platform
// overrides, presets and history, what each platform takes, the apply's
// answers and the category searches.
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// Lists Facebook too, because category searches and the apply's platform list use it. Records that
// report on stream info spell out the three-name list instead, so a result never names Facebook.
Schema platform_name() { return text().one_of_texts({"twitch", "youtube", "kick", "facebook"}); }

}  // namespace

// Fills one map by record name. A ref carries only a name, so a record may be pointed at before it
// is added further down, as StreamInfo is; renaming one means changing its refs as well.
SchemaMap stream_info_schemas() {
  SchemaMap m;
  // No member is required, so a category found on one platform alone fits, like {"twitch": "123"}.
  // The ids are text even when they look like numbers.
  m.add("CategoryIds", object()
                           .desc("The category's id on each platform, as its category search gave it.")
                           .prop("twitch", text())
                           .prop("youtube", text())
                           .prop("kick", text()));
  // A category with a name and no ids is valid, so a reader can't count on an id being there for a
  // platform.
  m.add("Category", object().prop("name", text()).prop("ids", ref("CategoryIds")).req({"name"}));
  // Forms a loop with StreamInfo: per leads here and each member leads back to StreamInfo. Because
  // the whole record is reused, the rule against overrides inside an override stands in the
  // description only, not in the structure.
  m.add("StreamInfoOverrides", object()
                                   .desc("A platform's own fields over the shared ones; an override has no overrides.")
                                   .prop("twitch", ref("StreamInfo"))
                                   .prop("youtube", ref("StreamInfo"))
                                   .prop("kick", ref("StreamInfo")));
  // For tags, null and an empty list differ: null or absent keeps the platform's tags, [] removes
  // them, and a list holds at most ten. That maximum is a schema keyword, while the lengths of
  // title and description are stated in words alone.
  m.add("StreamInfo", object()
                          .desc("Every field is optional: one left out or null leaves the platform's as it is.")
                          .prop("title", or_null("string").desc("1 to 140 characters."))
                          .prop("category", ref_or_null("Category"))
                          .prop("tags", nullable_array(text()).max_items(10).desc("An empty list clears the tags."))
                          .prop("language", or_null("string").desc("A two-letter code like en."))
                          .prop("description", or_null("string").desc("Up to 5000 characters, without < or >."))
                          .prop("thumbnail", or_null("string").desc("A picture id of the media library."))
                          .prop("per", ref("StreamInfoOverrides")));
  // Names that differ only in A to Z case clash, so "Gaming" and "gaming" can't both exist. The
  // time needs int64: a signed 32-bit count of milliseconds runs out after about 25 days.
  m.add("Preset", object()
                      .prop("id", text().desc("A ULID of 26 characters."))
                      .prop("name", text().desc("1 to 60 characters, one of a kind without regard to A to Z case."))
                      .prop("info", ref("StreamInfo"))
                      .prop("updated_at", integer().int64().desc("Unix milliseconds of the last save."))
                      .req({"id", "name", "info", "updated_at"}));
  // With id and updated_at listed as optional, a whole Preset can be sent as the body and still
  // fit; neither value reaches the new preset.
  m.add("PresetCreate", object()
                            .desc("A new preset always gets a new id and the current time; those members are not used.")
                            .prop("name", text().desc("1 to 60 characters after trimming."))
                            .prop("info", ref("StreamInfo"))
                            .prop("id", text())
                            .prop("updated_at", integer().int64())
                            .req({"name", "info"}));
  // Has the same members and required names as PresetCreate and differs in its description, so a
  // change to the shape or the name rule belongs in both.
  m.add("PresetReplace", object()
                             .desc("The preset's new content; its id comes from the path and its time from the save.")
                             .prop("name", text().desc("1 to 60 characters after trimming."))
                             .prop("info", ref("StreamInfo"))
                             .prop("id", text())
                             .prop("updated_at", integer().int64())
                             .req({"name", "info"}));
  // Leaves out info, which the sender already has. The name is worth reading back, since " Chat "
  // comes back as "Chat".
  m.add("PresetSaved", object()
                           .prop("id", text())
                           .prop("name", text().desc("As stored, trimmed."))
                           .prop("updated_at", integer().int64().desc("Unix milliseconds of this save."))
                           .req({"id", "name", "updated_at"}));
  // hint is required yet may be null, so the key is present even when there is no advice to give.
  m.add("PlatformError", object()
                             .prop("code", text())
                             .prop("message", text())
                             .prop("hint", or_null("string"))
                             .req({"code", "message", "hint"}));
  // error is required and nullable, applied and skipped are required lists, but waiting and
  // category may be missing. Read a missing waiting as no; the record does not use false for it.
  m.add("PlatformResult", object()
                              .prop("platform", text().one_of_texts({"twitch", "youtube", "kick"}))
                              .prop("ok", boolean())
                              .prop("applied", array(text()).desc("The fields the platform took."))
                              .prop("skipped", array(text()).desc("Notes on fields it left out."))
                              .prop("error", ref_or_null("PlatformError"))
                              .prop("waiting", boolean().desc("Present, and true, only when YouTube takes it with its next broadcast."))
                              .prop("category", text().desc("The platform's own category name, when one was set."))
                              .req({"platform", "ok", "applied", "skipped", "error"}));
  // Keeps the results next to the info that was sent, in the same PlatformResult form as the
  // apply's answer, so one reader can handle both.
  m.add("StreamInfoHistoryEntry", object()
                                      .prop("info", ref("StreamInfo"))
                                      .prop("at", integer().int64())
                                      .prop("results", array(ref("PlatformResult")))
                                      .req({"info", "at", "results"}));
  // connected and can_edit are separate, so a connected platform may still need the step named in
  // needs. The six supports members match StreamInfo's fields other than per; a new field there
  // needs a flag here, in the properties and in the required list.
  m.add("PlatformEditState",
        object()
            .prop("platform", text().one_of_texts({"twitch", "youtube", "kick"}))
            .prop("connected", boolean())
            .prop("can_edit", boolean())
            .prop("needs", or_null("string").desc("What to do first."))
            .prop("supports", object()
                                  .desc("The stream info fields the platform takes.")
                                  .prop("title", boolean())
                                  .prop("category", boolean())
                                  .prop("tags", boolean())
                                  .prop("language", boolean())
                                  .prop("description", boolean())
                                  .prop("thumbnail", boolean())
                                  .req({"title", "category", "tags", "language", "description", "thumbnail"}))
            .req({"platform", "connected", "can_edit", "needs", "supports"}));
  // last repeats the first entry of history, as that list runs newest first. It is required but
  // nullable, which covers a history with no entry.
  m.add("StreamInfoView", object()
                              .prop("last", ref_or_null("StreamInfoHistoryEntry").desc("The newest history entry."))
                              .prop("presets", array(ref("Preset")).desc("In the order they were made."))
                              .prop("history", array(ref("StreamInfoHistoryEntry")).desc("Newest first, 20 at most."))
                              .prop("platforms", array(ref("PlatformEditState")).desc("Twitch, YouTube and Kick."))
                              .req({"last", "presets", "history", "platforms"}));
  // Null and an empty list mean the same here, unlike StreamInfo's tags. With Twitch and Kick
  // connected, a body holding just info goes to those two.
  m.add("StreamInfoApplyRequest",
        object()
            .prop("info", ref("StreamInfo"))
            .prop("platforms", nullable_array(platform_name())
                                   .desc("Only these; absent, null or empty: every connected one of Twitch, YouTube and "
                                         "Kick. Facebook has no stream info."))
            .req({"info"}));
  // ok is a count here, not the yes or no of PlatformResult. Three platforms with one failure give
  // ok 2, failed 1 and status 207; with no failure, ok 3, failed 0 and status 200.
  m.add("StreamInfoApplied", object()
                                 .desc("200 when every platform took it, 207 when some failed.")
                                 .prop("results", array(ref("PlatformResult")))
                                 .prop("ok", integer().min(0))
                                 .prop("failed", integer().min(0))
                                 .req({"results", "ok", "failed"}));
  // Repeats results, ok and failed from StreamInfoApplied, so a client can read either answer
  // alike. ok is fixed at 0 and failed starts at 1: two platforms that both refuse give 0 and 2.
  // Its hint is plain text, not nullable as in PlatformError.
  m.add("StreamInfoRefused", object()
                                 .desc("422 when no platform took it: the error and what each platform said.")
                                 .prop("error", object()
                                                    .prop("code", text().constant("stream_info_failed"))
                                                    .prop("message", text())
                                                    .prop("hint", text())
                                                    .req({"code", "message", "hint"}))
                                 .prop("results", array(ref("PlatformResult")))
                                 .prop("ok", integer().constant(0))
                                 .prop("failed", integer().min(1))
                                 .req({"error", "results", "ok", "failed"}));
  // The id is what goes into the CategoryIds member of the platform that was searched; on another
  // platform it has no meaning.
  m.add("CategoryHit", object()
                           .prop("id", text().desc("The platform's own id."))
                           .prop("name", text())
                           .prop("image_url", or_null("string"))
                           .req({"id", "name", "image_url"}));
  // Names the platform once for the whole list, because the hits themselves don't carry it.
  m.add("CategorySearch", object()
                              .prop("platform", platform_name())
                              .prop("items", array(ref("CategoryHit")).desc("In the platform's own order."))
                              .req({"platform", "items"}));
  // A platform missing from the list is not connected; one listed with a null name is connected
  // but has no name to show, and note says why. A note can also come with a name.
  m.add("CategoriesAs", object()
                            .prop("items", array(object()
                                                     .prop("platform", text().one_of_texts({"twitch", "youtube", "kick"}))
                                                     .prop("name", or_null("string"))
                                                     .prop("note", or_null("string").desc("Why there is no name, or YouTube's own rule."))
                                                     .req({"platform", "name", "note"}))
                                               .desc("Twitch, YouTube and Kick in that order, each only when connected."))
                            .req({"items"}));
  return m;
}

}  // namespace corvalith::server::spec
