/*
 * These forms turn the auto-configuration view into JSON. job_status_to_json hands the view to
 * json::to_value, which follows the forms from the view down into its candidates, upload check,
 * pick and the applied or restored settings. Record forms pair a key with a struct member, and
 * enum forms give one word for each enumerator in the order of its declaration: MediaFoundation
 * stands fifth in EncoderFamily and is written as the fifth word, "media_foundation". So an
 * enumerator that is added or moved in the header needs its word added or moved at the same place
 * here, or values are written under the wrong word.
 */
#include "studio/auto_config_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/tuple.hpp"

namespace corvalith::studio {

using json::field;

// Keys are spelled out beside the member pointers, so renaming a C++ member leaves the JSON as it
// is, while changing a string changes it for whoever reads it. A member needs a field in its form
// to be written. An optional without a value is written as null; the one exception is the upload
// row's problem, whose kSkipNone flag drops the key altogether. The order of the fields doesn't
// show in the text, where keys come out sorted: "applied" leads the view's text although state is
// its first field here.
CORVALITH_JSON_RECORD_FORM(AutoConfigCandidate, "AutoConfigCandidate",
                           field("encoder_backend", &AutoConfigCandidate::encoder_backend),
                           field("studio_encoder_id", &AutoConfigCandidate::studio_encoder_id),
                           field("label", &AutoConfigCandidate::label), field("family", &AutoConfigCandidate::family),
                           field("hardware", &AutoConfigCandidate::hardware),
                           field("preset", &AutoConfigCandidate::preset), field("width", &AutoConfigCandidate::width),
                           field("height", &AutoConfigCandidate::height), field("fps", &AutoConfigCandidate::fps),
                           field("bitrate_kbps", &AutoConfigCandidate::bitrate_kbps),
                           field("frames_tested", &AutoConfigCandidate::frames_tested),
                           field("encode_ms_avg", &AutoConfigCandidate::encode_ms_avg),
                           field("encode_ms_p95", &AutoConfigCandidate::encode_ms_p95),
                           field("encode_ms_max", &AutoConfigCandidate::encode_ms_max),
                           field("budget_ms", &AutoConfigCandidate::budget_ms),
                           field("fps_achieved", &AutoConfigCandidate::fps_achieved),
                           field("headroom_pct", &AutoConfigCandidate::headroom_pct),
                           field("skipped_frames", &AutoConfigCandidate::skipped_frames),
                           field("lagged_frames", &AutoConfigCandidate::lagged_frames),
                           field("cpu_pct", &AutoConfigCandidate::cpu_pct),
                           field("gpu_pct", &AutoConfigCandidate::gpu_pct),
                           field("elapsed_ms", &AutoConfigCandidate::elapsed_ms),
                           field("passed", &AutoConfigCandidate::passed),
                           field("reason", &AutoConfigCandidate::reason))

CORVALITH_JSON_RECORD_FORM(AutoConfigUploadRow, "AutoConfigUploadRow", field("id", &AutoConfigUploadRow::id),
                           field("name", &AutoConfigUploadRow::name), field("server", &AutoConfigUploadRow::server),
                           field("delay_ms", &AutoConfigUploadRow::delay_ms),
                           field("need_kbps", &AutoConfigUploadRow::need_kbps),
                           field("problem", &AutoConfigUploadRow::problem, json::kDefault | json::kSkipNone))

CORVALITH_JSON_RECORD_FORM(AutoConfigUploadVerdict, "AutoConfigUploadVerdict",
                           field("upload_kbps", &AutoConfigUploadVerdict::upload_kbps),
                           field("need_kbps", &AutoConfigUploadVerdict::need_kbps),
                           field("fits", &AutoConfigUploadVerdict::fits),
                           field("fit_count", &AutoConfigUploadVerdict::fit_count),
                           field("message", &AutoConfigUploadVerdict::message))

CORVALITH_JSON_RECORD_FORM(AutoConfigUploadCheck, "AutoConfigUploadCheck", field("at", &AutoConfigUploadCheck::at),
                           field("measured_by", &AutoConfigUploadCheck::measured_by),
                           field("rows", &AutoConfigUploadCheck::rows),
                           field("verdict", &AutoConfigUploadCheck::verdict))

CORVALITH_JSON_RECORD_FORM(AutoConfigRecommendation, "AutoConfigRecommendation",
                           field("encoder", &AutoConfigRecommendation::encoder),
                           field("video_encoder", &AutoConfigRecommendation::video_encoder),
                           field("studio_encoder_id", &AutoConfigRecommendation::studio_encoder_id),
                           field("encoder_settings", &AutoConfigRecommendation::encoder_settings),
                           field("label", &AutoConfigRecommendation::label),
                           field("preset", &AutoConfigRecommendation::preset),
                           field("scale", &AutoConfigRecommendation::scale),
                           field("width", &AutoConfigRecommendation::width),
                           field("height", &AutoConfigRecommendation::height),
                           field("fps", &AutoConfigRecommendation::fps),
                           field("video_kbps", &AutoConfigRecommendation::video_kbps),
                           field("headroom_pct", &AutoConfigRecommendation::headroom_pct),
                           field("limited_by", &AutoConfigRecommendation::limited_by),
                           field("why", &AutoConfigRecommendation::why))

CORVALITH_JSON_RECORD_FORM(AutoConfigAppliedSummary, "AutoConfigAppliedSummary",
                           field("encoder", &AutoConfigAppliedSummary::encoder),
                           field("video_encoder", &AutoConfigAppliedSummary::video_encoder),
                           field("encoder_settings", &AutoConfigAppliedSummary::encoder_settings),
                           field("scale", &AutoConfigAppliedSummary::scale),
                           field("fps", &AutoConfigAppliedSummary::fps),
                           field("video_kbps", &AutoConfigAppliedSummary::video_kbps),
                           field("label", &AutoConfigAppliedSummary::label))

CORVALITH_JSON_RECORD_FORM(AutoConfigView, "AutoConfigView", field("state", &AutoConfigView::state),
                           field("job_id", &AutoConfigView::job_id), field("mode", &AutoConfigView::mode),
                           field("phase", &AutoConfigView::phase),
                           field("progress_pct", &AutoConfigView::progress_pct),
                           field("current_label", &AutoConfigView::current_label),
                           field("elapsed_ms", &AutoConfigView::elapsed_ms),
                           field("estimated_total_ms", &AutoConfigView::estimated_total_ms),
                           field("candidates", &AutoConfigView::candidates),
                           field("upload_check", &AutoConfigView::upload_check),
                           field("upload_error", &AutoConfigView::upload_error),
                           field("picked", &AutoConfigView::picked),
                           field("duration_ms", &AutoConfigView::duration_ms), field("error", &AutoConfigView::error),
                           field("applied", &AutoConfigView::applied), field("confirmed", &AutoConfigView::confirmed),
                           field("confirm_remaining_s", &AutoConfigView::confirm_remaining_s),
                           field("watch_remaining_s", &AutoConfigView::watch_remaining_s),
                           field("first_minute_drops", &AutoConfigView::first_minute_drops),
                           field("first_minute_lags", &AutoConfigView::first_minute_lags),
                           field("rollback_offered", &AutoConfigView::rollback_offered),
                           field("rollback_trigger", &AutoConfigView::rollback_trigger),
                           field("rollback_reason", &AutoConfigView::rollback_reason),
                           field("restored", &AutoConfigView::restored))

CORVALITH_JSON_ENUM_FORM(EncoderFamily, "video_toolbox", "nvenc", "qsv", "amf", "media_foundation", "x264")
CORVALITH_JSON_ENUM_FORM(PickLimit, "headroom", "upload", "platform_cap", "balanced")
CORVALITH_JSON_ENUM_FORM(AutoConfigState, "idle", "running", "failed", "done", "applied", "rolled_back")
CORVALITH_JSON_ENUM_FORM(AutoConfigPhase, "upload", "discovering", "encoding", "picking")
CORVALITH_JSON_ENUM_FORM(RollbackTrigger, "user_undo", "timeout", "dropped_frames")

json::Value job_status_to_json(const AutoConfigView& view) { return json::to_value(view); }

}  // namespace corvalith::studio
