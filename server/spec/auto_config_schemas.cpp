/*
 * Builds the JSON schemas of the auto-config benchmark: two request bodies, then the parts of the
 * state view and the view itself. The request schemas carry ranges and fixed lists and require
 * nothing, so a caller may send as little as an empty object. The answer schemas list what a
 * reader can count on finding. The view ties the parts together by name through references, so
 * those names must stay in step with the names given to add().
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {
// Null or exactly two integers. The items have no lower bound here; the apply request sets its
// own, at least 1 each.
Schema scale() { return nullable_array(integer()).min_items(2).max_items(2); }
}  // namespace

// References hold only a name, so the order of the add() calls is free, but a renamed part breaks
// the view that points to it. A name in req() must also have a prop() in the same object; the
// component schema test checks this.
SchemaMap auto_config_schemas() {
  SchemaMap m;
  // The defaults stand in the texts only: what is left out depends on the mode.
  m.add("AutoConfigBenchmarkRequest",
        object()
            .prop("mode", text().one_of_texts({"stream", "record"}).desc("Default `stream`."))
            .prop("fps_preference", integer().one_of_numbers({30, 60}).desc("Default 60."))
            .prop("include_upload", boolean().desc("Measure upload first. Default true for `stream`, false for `record`."))
            .prop("max_seconds", integer().min(2).max(35).desc("Time budget for the encoder tests. Default 24.")));
  // For `video_encoder` and `scale`, null and absence mean different things: null clears the
  // value, absence keeps the pick. {"scale":null,"video_kbps":60000} passes, while [0,720] fails
  // on the item minimum of 1, [1280] on the item count, and a rate of 499 on the minimum of 500.
  m.add("AutoConfigApplyRequest",
        object()
            .desc("Every field is optional: what is left out comes from the benchmark's pick. `video_encoder` and `scale` "
                  "accept an explicit null (clear it).")
            .prop("encoder", text().one_of_texts({"hardware", "software"}))
            .prop("video_encoder", or_null("string"))
            .prop("encoder_settings", object().more(true))
            .prop("scale", nullable_array(integer().min(1)).min_items(2).max_items(2))
            .prop("fps", integer().one_of_numbers({24, 25, 30, 48, 50, 60, 120}))
            .prop("video_kbps", integer().min(500).max(60000))
            .prop("label", text()));
  // Each member is required, so "no value" has to be written as null, which only `video_encoder`
  // and `scale` allow. `encoder` is free text and the numbers have no range, looser than in the
  // apply request.
  m.add("AutoConfigAppliedSummary", object()
                                        .prop("encoder", text())
                                        .prop("video_encoder", or_null("string"))
                                        .prop("encoder_settings", object().more(true))
                                        .prop("scale", scale())
                                        .prop("fps", integer())
                                        .prop("video_kbps", integer())
                                        .prop("label", text())
                                        .req({"encoder", "video_encoder", "encoder_settings", "scale", "fps", "video_kbps",
                                              "label"}));
  // The setting, the verdict and its reason are required; the measurements are not. A candidate
  // without `encode_ms_avg` is valid, and `cpu_pct` may be missing, null or a number, so a reader
  // has to handle all three. A new encoder family must join the list here or candidates that carry
  // it fail the schema.
  m.add("AutoConfigCandidate",
        object()
            .desc("One encoder setting that was tested, with its verdict in plain words.")
            .prop("encoder_backend", text())
            .prop("studio_encoder_id", text())
            .prop("label", text())
            .prop("family", text().one_of_texts({"video_toolbox", "nvenc", "qsv", "amf", "media_foundation", "x264"}))
            .prop("hardware", boolean())
            .prop("preset", or_null("string"))
            .prop("width", integer())
            .prop("height", integer())
            .prop("fps", integer())
            .prop("bitrate_kbps", integer())
            .prop("frames_tested", integer())
            .prop("encode_ms_avg", number())
            .prop("encode_ms_p95", number())
            .prop("encode_ms_max", number())
            .prop("budget_ms", number())
            .prop("fps_achieved", number())
            .prop("headroom_pct", number())
            .prop("skipped_frames", integer())
            .prop("lagged_frames", integer())
            .prop("cpu_pct", or_null("number"))
            .prop("gpu_pct", or_null("number"))
            .prop("elapsed_ms", integer())
            .prop("passed", boolean())
            .prop("reason", text())
            .req({"label", "family", "hardware", "width", "height", "fps", "bitrate_kbps", "passed", "reason"}));
  // `scale` is optional here although the applied summary requires it, so a reader meets a missing
  // member as well as null. The same goes for `preset`; `width`, `height` and `headroom_pct` may
  // be missing but not null.
  m.add("AutoConfigRecommendation",
        object()
            .desc("The benchmark's pick.")
            .prop("encoder", text())
            .prop("video_encoder", or_null("string"))
            .prop("studio_encoder_id", text())
            .prop("encoder_settings", object().more(true))
            .prop("label", text())
            .prop("preset", or_null("string"))
            .prop("scale", scale())
            .prop("width", integer())
            .prop("height", integer())
            .prop("fps", integer())
            .prop("video_kbps", integer())
            .prop("headroom_pct", number())
            .prop("limited_by", text().one_of_texts({"headroom", "upload", "platform_cap", "balanced"}))
            .prop("why", text())
            .req({"encoder", "video_encoder", "encoder_settings", "label", "fps", "video_kbps", "limited_by", "why"}));
  // The row and verdict objects are written inline, so they have no name to refer to. In a row,
  // `server` and `delay_ms` may be missing or null, but `problem` is either a text or absent.
  // `measured_by` names its two values in the description only, so the schema takes other texts
  // too.
  m.add("AutoConfigUploadCheck",
        object()
            .desc("The upload speed check that went before the benchmark.")
            .prop("at", integer().desc("Unix milliseconds."))
            .prop("measured_by", text().desc("`twitch` (bandwidth-test mode) or `estimate`."))
            .prop("rows", array(object()
                                    .prop("id", text())
                                    .prop("name", text())
                                    .prop("server", or_null("string"))
                                    .prop("delay_ms", or_null("integer"))
                                    .prop("need_kbps", integer())
                                    .prop("problem", text().desc("Present only when the platform could not be checked."))
                                    .req({"id", "name", "need_kbps"})))
            .prop("verdict", object()
                                 .prop("upload_kbps", integer())
                                 .prop("need_kbps", integer())
                                 .prop("fits", boolean())
                                 .prop("fit_count", integer())
                                 .prop("message", text())
                                 .req({"upload_kbps", "need_kbps", "fits", "fit_count", "message"}))
            .req({"at", "measured_by", "rows", "verdict"}));
  // All 24 members are required in each state, so a member added here needs its name in req() as
  // well if readers are to rely on it. What does not apply is null where the type allows it;
  // `mode` and `candidates` do not, so even an idle view names a mode and carries a list, which
  // may be empty. For `phase` and `rollback_trigger`, null has to stand in both the type and the
  // enum, since an enum without it would refuse null.
  m.add("AutoConfigView",
        object()
            .desc("The auto-config state machine, as the REST routes answer and as the `auto_config` live frame carries.")
            .prop("state", text().one_of_texts({"idle", "running", "failed", "done", "applied", "rolled_back"}))
            .prop("job_id", or_null("string"))
            .prop("mode", text().one_of_texts({"stream", "record"}))
            .prop("phase", or_null("string").one_of_texts_or_null({"upload", "discovering", "encoding", "picking"}))
            .prop("progress_pct", integer().min(0).max(100))
            .prop("current_label", or_null("string"))
            .prop("elapsed_ms", integer())
            .prop("estimated_total_ms", integer())
            .prop("candidates", array(ref("AutoConfigCandidate")))
            .prop("upload_check", ref_or_null("AutoConfigUploadCheck"))
            .prop("upload_error", or_null("string"))
            .prop("picked", ref_or_null("AutoConfigRecommendation"))
            .prop("duration_ms", or_null("integer"))
            .prop("error", or_null("string"))
            .prop("applied", ref_or_null("AutoConfigAppliedSummary"))
            .prop("confirmed", boolean())
            .prop("confirm_remaining_s", integer().desc("Seconds left to keep the applied settings before they roll back."))
            .prop("watch_remaining_s", integer().desc("Seconds left of the first-minute dropped-frame watch."))
            .prop("first_minute_drops", integer())
            .prop("first_minute_lags", integer())
            .prop("rollback_offered", boolean())
            .prop("rollback_trigger", or_null("string").one_of_texts_or_null({"user_undo", "timeout", "dropped_frames"}))
            .prop("rollback_reason", or_null("string"))
            .prop("restored", ref_or_null("AutoConfigAppliedSummary"))
            .req({"state", "job_id", "mode", "phase", "progress_pct", "current_label", "elapsed_ms", "estimated_total_ms",
                  "candidates", "upload_check", "upload_error", "picked", "duration_ms", "error", "applied", "confirmed",
                  "confirm_remaining_s", "watch_remaining_s", "first_minute_drops", "first_minute_lags",
                  "rollback_offered", "rollback_trigger", "rollback_reason", "restored"}));
  return m;
}

}  // namespace corvalith::server::spec
