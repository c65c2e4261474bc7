/*
 * Builds the schemas for the live go-live view, the quality choices and encoding budget, and for
 * creating destinations and scheduled streams. golive_view_schemas assembles GoLiveView and the
 * quality options answer from smaller named parts, and golive_destination_and_schedule_schemas
 * covers the rest. quality_choice and the two budget lists keep the shapes that several schemas
 * share in step. References go by name, and UploadMeasurement comes from golive_config_schemas, so
 * the maps have to be joined before the references can resolve.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// Accepts one of two closed shapes, told apart by the constant in mode. {"mode": "same_as_main"}
// is complete by itself, and adding a width to it matches neither shape. The custom shape needs
// width, height, fps and kbps, with kbps from 500 to 60000, so 499 fails. Its codec may be missing
// or null. The codec argument is moved into the result, so a second use of it in here would need a
// copy taken first.
Schema quality_choice(Schema codec) {
  return one_of({object().prop("mode", Schema().constant("same_as_main")).req({"mode"}).more(false),
                 object()
                     .prop("mode", Schema().constant("custom"))
                     .prop("width", integer().min(2))
                     .prop("height", integer().min(2))
                     .prop("fps", integer().min(1))
                     .prop("kbps", integer().min(500).max(60000))
                     .prop("codec", one_of({std::move(codec), null_type()}))
                     .req({"mode", "width", "height", "fps", "kbps"})
                     .more(false)});
}

// Accepts an object with any members, so the schema says nothing about what is inside. It is used
// where the content is passed along without being described here.
Schema open_object() { return object().more(true); }

// Shared by status in EncodeBudgetCheck and by level and budget_status in EncodeBudgetResponse, so
// one edit here widens all three.
constexpr std::string_view kBudgetStatus[] = {"ok", "limit", "over", "unknown"};
// Shared by source in EncodeBudgetCheck and budget_source in EncodeBudgetResponse.
constexpr std::string_view kBudgetSource[] = {"apple_silicon", "bench",       "nvenc_default",
                                                                   "hw_default",    "cpu_default", "unknown"};

}  // namespace

SchemaMap golive_view_schemas() {
  // The codecs an answer may name. It stays const and is copied with Schema(codec) at each use,
  // because many schemas below need it.
  const Schema codec = text().one_of_texts({"h264", "hevc", "av1", "vp9"});
  // A quality set by hand can't ask for VP9.
  const Schema request_codec = text().one_of_texts({"h264", "hevc", "av1"});
  SchemaMap m;
  // The two differ only in the codec list. A custom quality with codec "vp9" matches
  // DestinationQuality but not the request, so a client can't assume that a quality it read can be
  // sent back unchanged.
  m.add("DestinationQuality", quality_choice(codec));
  m.add("SetDestinationQualityRequest", quality_choice(request_codec));
  // The worked-out counterpart of DestinationQuality: every figure is required and codec can't be
  // null, even where the chosen quality is just same_as_main or leaves its codec open.
  m.add("ResolvedQuality", object()
                               .prop("width", integer())
                               .prop("height", integer())
                               .prop("fps", integer())
                               .prop("kbps", integer())
                               .prop("codec", Schema(codec))
                               .prop("audio_kbps", integer())
                               .prop("auto_fitted", boolean())
                               .prop("separate_encode", boolean())
                               .prop("group_id", text())
                               .prop("shared_with", array(text()))
                               .req({"width", "height", "fps", "kbps", "codec", "audio_kbps", "auto_fitted",
                                     "separate_encode", "group_id", "shared_with"}));
  // The last four figures must be present but may be null. Null is not zero here: dropped_frames 0
  // is a count, while null gives no count at all.
  m.add("EncodeGroupView", object()
                               .prop("id", text())
                               .prop("canvas", text().one_of_texts({"main", "vertical"}))
                               .prop("width", integer())
                               .prop("height", integer())
                               .prop("fps", integer())
                               .prop("kbps", integer())
                               .prop("codec", Schema(codec))
                               .prop("members", array(text()))
                               .prop("live_fps", or_null("number"))
                               .prop("live_kbps", or_null("integer"))
                               .prop("dropped_frames", or_null("integer"))
                               .prop("encode_ms", or_null("number"))
                               .req({"id", "canvas", "width", "height", "fps", "kbps", "codec", "members", "live_fps",
                                     "live_kbps", "dropped_frames", "encode_ms"}));
  // Both limits are required yet nullable, so a reader has to check for null before comparing used
  // with limit. The note may be null or missing.
  m.add("EncodeBudgetCheck", object()
                                 .prop("status", text().one_of_texts(kBudgetStatus))
                                 .prop("source", text().one_of_texts(kBudgetSource))
                                 .prop("used_mpx_s", number())
                                 .prop("limit_mpx_s", or_null("number"))
                                 .prop("used_sessions", integer())
                                 .prop("max_sessions", or_null("integer"))
                                 .prop("note", or_null("string"))
                                 .req({"status", "source", "used_mpx_s", "limit_mpx_s", "used_sessions", "max_sessions"}));
  // Fourteen of the members are required. Account, health and blocked are among them and are sent
  // as null when empty. The other ten may be absent: light, enhanced and lighter_for_route are
  // then plain booleans when present, while the rest, such as brand and key_note, may also be
  // null. Health and capped are null or an object with free content. Quality holds the choice and
  // resolved_quality the figures it led to.
  m.add("DestinationView",
        object()
            .prop("id", text())
            .prop("kind", text().one_of_texts({"twitch", "youtube", "kick", "custom"}))
            .prop("canvas", text().one_of_texts({"main", "vertical"}))
            .prop("name", text())
            .prop("account", or_null("string"))
            .prop("enabled", boolean())
            .prop("connected", boolean())
            .prop("health", or_null("object").more(true))
            .prop("blocked", or_null("string"))
            .prop("brand", or_null("string"))
            .prop("rules", array(text()))
            .prop("issues", array(open_object()))
            .prop("capped", or_null("object").more(true))
            .prop("direct", or_null("string").one_of_texts_or_null({"srt", "rist", "whip"}))
            .prop("light", boolean())
            .prop("enhanced", boolean())
            .prop("lighter_for_route", boolean())
            .prop("backup_for", or_null("string"))
            .prop("standby_for", or_null("string"))
            .prop("key_note", or_null("string"))
            .prop("quality_note", or_null("string"))
            .prop("quality", ref("DestinationQuality"))
            .prop("resolved_quality", ref("ResolvedQuality"))
            .prop("switching_quality", boolean())
            .req({"id", "kind", "canvas", "name", "account", "enabled", "connected", "health", "blocked", "rules", "issues",
                  "quality", "resolved_quality", "switching_quality"}));
  // Platform must be present and is null or one of three texts. In JSON Schema a list of allowed
  // values has to include null itself, even if the type permits it, hence the list form that takes
  // null.
  m.add("AitumOutput", object()
                           .prop("name", text())
                           .prop("platform", or_null("string").one_of_texts_or_null({"twitch", "youtube", "kick"}))
                           .prop("live", boolean())
                           .req({"name", "platform", "live"})
                           .more(false));
  m.add("VerticalSetupView",
        object()
            .prop("points_here", boolean().desc("Aitum Vertical was pointed here and its own setting is kept."))
            .prop("streaming", boolean())
            .prop("before", or_null("string").desc("The host of the server it streamed to before."))
            .req({"points_here", "streaming", "before"})
            .more(false));
  // A named schema of its own, so that a whole answer can be null. ObsSetupView allows the same
  // null in its vertical member.
  m.add("VerticalSetupAnswer", ref_or_null("VerticalSetupView").desc("Null when Aitum Vertical doesn't answer."));
  // All six members are required. For aitum, null and [] are different answers, so a reader should
  // not fold one into the other.
  m.add("ObsSetupView",
        object()
            .prop("connected", boolean())
            .prop("points_here", boolean().desc("OBS streams to a custom server that is the local ingest."))
            .prop("streaming", boolean())
            .prop("before", or_null("string").desc("What OBS streamed to before it was pointed here."))
            .prop("aitum", nullable_array(ref("AitumOutput")))
            .prop("vertical", ref_or_null("VerticalSetupView"))
            .req({"connected", "points_here", "streaming", "before", "aitum", "vertical"})
            .more(false));
  // Only state is required, and the schema doesn't tie percent or reason to it: {"state":
  // "downloading"} matches without a percent. A reader has to handle either being absent in any
  // state.
  m.add("FfmpegState",
        object()
            .desc("Where the FFmpeg tool stands: found, missing, downloading, failed, or not offered for download "
                  "here (this system takes it from its packages).")
            .prop("state", text().one_of_texts({"ready", "missing", "downloading", "failed", "unsupported"}))
            .prop("percent", integer().min(0).max(100).desc("While downloading."))
            .prop("reason", text().desc("After a failed download."))
            .req({"state"})
            .more(false));
  // The picture travels inside the JSON as a data URL, so no second request is needed to fetch it.
  m.add("GoLivePicture",
        object()
            .prop("image", text().desc("A PNG data URL from the Studio, or OBS's JPEG data URL."))
            .prop("width", integer().min(0).desc("The PNG's own width, or OBS's output width."))
            .prop("height", integer().min(0))
            .req({"image", "width", "height"})
            .more(false));
  // Every member is required, so absence of a value is shown by null: ingest, main_failure,
  // main_reconnect and upload may all be null. Cut and advanced are open objects here, while
  // GoLiveConfig checks them against CutConfig and GoLiveAdvanced; a change to those two schemas
  // therefore does not change this one.
  m.add("GoLiveView", object()
                          .prop("ingest", or_null("string"))
                          .prop("obs", ref("ObsSetupView"))
                          .prop("live", boolean())
                          .prop("stats", open_object())
                          .prop("vertical_live", boolean())
                          .prop("vertical_stats", open_object())
                          .prop("main_failure", or_null("string"))
                          .prop("main_reconnect", or_null("string"))
                          .prop("destinations", array(ref("DestinationView")))
                          .prop("encode_groups", array(ref("EncodeGroupView")))
                          .prop("encode_budget", ref("EncodeBudgetCheck"))
                          .prop("upload", ref_or_null("UploadMeasurement"))
                          .prop("protect", boolean())
                          .prop("aitum_ok", boolean())
                          .prop("cut", open_object())
                          .prop("advanced", open_object())
                          .prop("auto_quality", boolean())
                          .req({"ingest", "obs", "live", "stats", "vertical_live", "vertical_stats", "main_failure",
                                "main_reconnect", "destinations",
                                "encode_groups", "encode_budget", "upload", "protect", "aitum_ok", "cut", "advanced",
                                "auto_quality"}));

  // Has the five picture figures of QualityOptionResolved below plus audio_kbps.
  m.add("QualityCanvasSummary", object()
                                    .prop("width", integer())
                                    .prop("height", integer())
                                    .prop("fps", integer())
                                    .prop("kbps", integer())
                                    .prop("codec", Schema(codec))
                                    .prop("audio_kbps", integer())
                                    .req({"width", "height", "fps", "kbps", "codec", "audio_kbps"}));
  m.add("QualityOptionResolved", object()
                                     .prop("width", integer())
                                     .prop("height", integer())
                                     .prop("fps", integer())
                                     .prop("kbps", integer())
                                     .prop("codec", Schema(codec))
                                     .req({"width", "height", "fps", "kbps", "codec"}));
  // Carries both the choice and what it resolves to, so a client can show the figures before
  // anything is set. Allowed and disabled_reason are separate required members; the schema does
  // not force a reason when allowed is false.
  m.add("QualityOption", object()
                             .prop("id", text())
                             .prop("label", text())
                             .prop("quality", ref("DestinationQuality"))
                             .prop("resolved", ref("QualityOptionResolved"))
                             .prop("auto_fitted", boolean())
                             .prop("recommended", boolean())
                             .prop("note", or_null("string"))
                             .prop("shares_encoder_with", array(text()))
                             .prop("allowed", boolean())
                             .prop("disabled_reason", or_null("string"))
                             .req({"id", "label", "quality", "resolved", "auto_fitted", "recommended", "note",
                                   "shares_encoder_with", "allowed", "disabled_reason"}));
  // These limits are data and can differ by destination, while SetDestinationQualityRequest has a
  // fixed kbps range of 500 to 60000. If max_kbps is 8000 here, a body with 20000 still matches
  // that request schema, so matching it does not mean being within these limits.
  m.add("CustomQualityLimits", object()
                                   .prop("max_width", integer())
                                   .prop("max_height", integer())
                                   .prop("min_kbps", integer())
                                   .prop("max_kbps", integer())
                                   .prop("fps_choices", array(integer()))
                                   .prop("codecs", array(Schema(codec)))
                                   .prop("recommended_width", integer())
                                   .prop("recommended_height", integer())
                                   .prop("recommended_fps", integer())
                                   .prop("recommended_kbps", integer())
                                   .req({"max_width", "max_height", "min_kbps", "max_kbps", "fps_choices", "codecs",
                                         "recommended_width", "recommended_height", "recommended_fps", "recommended_kbps"}));
  // Locked_reason and custom_limits are always sent and may be null, so a client must check
  // custom_limits before reading any limit from it.
  m.add("DestinationQualityOptions", object()
                                         .prop("id", text())
                                         .prop("canvas", text().one_of_texts({"main", "vertical"}))
                                         .prop("locked_reason", or_null("string"))
                                         .prop("current", ref("DestinationQuality"))
                                         .prop("resolved", ref("ResolvedQuality"))
                                         .prop("options", array(ref("QualityOption")))
                                         .prop("custom_limits", ref_or_null("CustomQualityLimits"))
                                         .req({"id", "canvas", "locked_reason", "current", "resolved", "options",
                                               "custom_limits"}));
  // Destinations is a map, not an array: the keys are free and each value must match
  // DestinationQualityOptions. Main is always an object, while vertical may be null.
  m.add("GoLiveQualityOptionsResponse", object()
                                            .prop("source", text().one_of_texts({"studio", "obs", "none"}))
                                            .prop("main", ref("QualityCanvasSummary"))
                                            .prop("vertical", ref_or_null("QualityCanvasSummary"))
                                            .prop("budget", ref("EncodeBudgetCheck"))
                                            .prop("destinations", object().more(ref("DestinationQualityOptions")))
                                            .req({"source", "main", "vertical", "budget", "destinations"}));
  // An empty settings object matches, but leaving settings out does not.
  m.add("EncodeBudgetRequest", object().prop("settings", open_object()).req({"settings"}));
  // Only the first seven members, up to level, are required along with one another; from
  // vertical_mpx on, only level counts among them, and the others may be missing. Level and
  // budget_status draw on the same list but are separate members, so the presence of one says
  // nothing about the other.
  m.add("EncodeBudgetResponse", object()
                                    .prop("replay", boolean())
                                    .prop("budget_mpx", or_null("number"))
                                    .prop("stream_mpx", number())
                                    .prop("record_mpx", number())
                                    .prop("shared", boolean())
                                    .prop("why_not_shared", or_null("string"))
                                    .prop("level", text().one_of_texts(kBudgetStatus))
                                    .prop("vertical_mpx", number())
                                    .prop("used_mpx_s", number())
                                    .prop("limit_mpx_s", or_null("number"))
                                    .prop("used_sessions", integer())
                                    .prop("max_sessions", or_null("integer"))
                                    .prop("budget_source", text().one_of_texts(kBudgetSource))
                                    .prop("budget_status", text().one_of_texts(kBudgetStatus))
                                    .prop("budget_note", or_null("string"))
                                    .prop("group_count", integer())
                                    .req({"replay", "budget_mpx", "stream_mpx", "record_mpx", "shared", "why_not_shared",
                                          "level"}));
  return m;
}

SchemaMap golive_destination_and_schedule_schemas() {
  // Used for both the request and the stored stream. An empty list fails because of min_items(1);
  // a repeated platform is not ruled out by the schema.
  const Schema platforms = array(text().one_of_texts({"twitch", "youtube", "kick", "facebook"})).min_items(1);
  SchemaMap m;
  // Some rules live only in the descriptions because a fixed schema can't hold them: whether
  // start_ms lies in the future depends on the clock. The units differ: start_ms is in
  // milliseconds and remind_minutes in minutes, so the default 10 is 600,000 ms, and the upper
  // bound 1440 is one day.
  m.add("ScheduleCreate",
        object()
            .prop("info", object()
                              .desc("What the stream is about. `title` is required (at most 140 characters, no control characters).")
                              .prop("title", text().min_len(1).max_len(140))
                              .prop("category", or_null("object")
                                                    .desc("`{ name, ids? }`: the category's name and, where known, each platform's id.")
                                                    .prop("name", text().min_len(1).max_len(100))
                                                    .prop("ids", object())
                                                    .req({"name"}))
                              .prop("description", or_null("string"))
                              .prop("tags", nullable_array(text()))
                              .prop("language", or_null("string"))
                              .req({"title"}))
            .prop("platforms", Schema(platforms))
            .prop("start_ms", integer().desc("Unix milliseconds: in the future, at most a year ahead."))
            .prop("remind_minutes", integer().min(1).max(1440).def(10))
            .req({"info", "platforms", "start_ms"}));
  // Remind_minutes is required and has no default here, unlike in ScheduleCreate. Info is left as
  // a plain object, so its inner rules are checked on the request only. A broadcasts entry needs
  // just its platform; id, url and note each appear only when there is something to say.
  m.add("ScheduledStream",
        object()
            .prop("id", text())
            .prop("info", object())
            .prop("platforms", Schema(platforms))
            .prop("start_ms", integer())
            .prop("remind_minutes", integer())
            .prop("reminded", boolean())
            .prop("broadcasts",
                  array(object()
                            .prop("platform", text())
                            .prop("id", text().desc("The platform's id for the scheduled broadcast, when one was made."))
                            .prop("url", text().desc("An https address of it, when the platform gave one."))
                            .prop("note", text().desc("Why there is no broadcast: not connected, none to make there, or the "
                                                      "platform said no."))
                            .req({"platform"})))
            .req({"id", "info", "platforms", "start_ms", "remind_minutes", "reminded", "broadcasts"}));
  // Streams is required even when nothing is scheduled, so an empty list is {"streams": []}.
  m.add("ScheduleList", object().prop("streams", array(ref("ScheduledStream"))).req({"streams"}));
  m.add("GoLiveDestinationCreate",
        object()
            .prop("name", text().min_len(1).max_len(40))
            .prop("url", text().desc("rtmp://, rtmps://, srt://, rist:// or https:// (WebRTC WHIP)."))
            .prop("key", text().max_len(512).desc("No spaces. Never returned. Needed for RTMP and RTMPS; optional for SRT "
                                                  "(stream id), RIST (passphrase) and WebRTC (bearer token)."))
            .prop("canvas", text().one_of_texts({"main", "vertical"}))
            .prop("brand", text().one_of_texts({"x", "instagram", "facebook"}).desc(
                               "Names a server and key pasted from that platform and applies that platform's stream limits."))
            .req({"name", "url"}));
  return m;
}

}  // namespace corvalith::server::spec
