/*
 * Ties the encode plan's types to their JSON form: a key for each field and a string for each enum
 * value. The enum strings stand in the order of the enumerators, so a new enumerator needs its
 * string at the same position. Of the budget's optional fields, only the note carries flags that
 * leave it out when it is none.
 */
#include "golive/encode_plan_view.hpp"

#include "base/json/form.hpp"

namespace corvalith::golive {

using json::field;

// The measured figures have no flags, so a group that isn't measured yet still has the keys
// live_fps, live_kbps, dropped_frames and encode_ms, with null as their value. A reader of the
// JSON can count on the keys.
CORVALITH_JSON_RECORD_FORM(EncodeGroupView, "EncodeGroupView", field("id", &EncodeGroupView::id),
                           field("canvas", &EncodeGroupView::canvas), field("width", &EncodeGroupView::width),
                           field("height", &EncodeGroupView::height), field("fps", &EncodeGroupView::fps),
                           field("kbps", &EncodeGroupView::kbps), field("codec", &EncodeGroupView::codec),
                           field("members", &EncodeGroupView::members), field("live_fps", &EncodeGroupView::live_fps),
                           field("live_kbps", &EncodeGroupView::live_kbps),
                           field("dropped_frames", &EncodeGroupView::dropped_frames),
                           field("encode_ms", &EncodeGroupView::encode_ms))

CORVALITH_JSON_ENUM_FORM(BudgetStatus, "ok", "limit", "over", "unknown")
CORVALITH_JSON_ENUM_FORM(BudgetSource, "apple_silicon", "bench", "nvenc_default", "hw_default", "cpu_default",
                         "unknown")

CORVALITH_JSON_RECORD_FORM(EncodeBudgetCheck, "EncodeBudgetCheck", field("status", &EncodeBudgetCheck::status),
                           field("source", &EncodeBudgetCheck::source),
                           field("used_mpx_s", &EncodeBudgetCheck::used_mpx_s),
                           field("limit_mpx_s", &EncodeBudgetCheck::limit_mpx_s),
                           field("used_sessions", &EncodeBudgetCheck::used_sessions),
                           field("max_sessions", &EncodeBudgetCheck::max_sessions),
                           field("note", &EncodeBudgetCheck::note, json::kDefault | json::kSkipNone))

}  // namespace corvalith::golive
