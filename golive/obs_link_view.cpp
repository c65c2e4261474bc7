/*
 * Defines how the OBS set-up and destination test records appear as JSON, and converts them to
 * JSON values. The forms fix the member names, and the functions at the end hand each record to
 * json::to_value, which works from those forms. The converters hold no logic of their own, so a
 * change to the output belongs in the forms.
 */
#include "golive/obs_link_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {

using json::field;

// The form's name differs from the C++ type's. An absent before has no skip flag and is written as
// null, unlike rtt_ms and srt_latency_ms below, which are left out when empty.
CORVALITH_JSON_RECORD_FORM(VerticalSetupStatus, "VerticalSetupView",
                           field("points_here", &VerticalSetupStatus::points_here),
                           field("streaming", &VerticalSetupStatus::streaming),
                           field("before", &VerticalSetupStatus::before))

CORVALITH_JSON_RECORD_FORM(AitumOutput, "AitumOutput", field("name", &AitumOutput::name),
                           field("platform", &AitumOutput::platform), field("live", &AitumOutput::live))

CORVALITH_JSON_RECORD_FORM(ObsSetupStatus, "ObsSetupView", field("connected", &ObsSetupStatus::connected),
                           field("points_here", &ObsSetupStatus::points_here),
                           field("streaming", &ObsSetupStatus::streaming), field("before", &ObsSetupStatus::before),
                           field("aitum", &ObsSetupStatus::aitum), field("vertical", &ObsSetupStatus::vertical))

CORVALITH_JSON_RECORD_FORM(DestinationTestResult, "DestinationTestResult", field("ok", &DestinationTestResult::ok),
                           field("rtt_ms", &DestinationTestResult::rtt_ms, json::kDefault | json::kSkipNone),
                           field("message", &DestinationTestResult::message),
                           field("srt_latency_ms", &DestinationTestResult::srt_latency_ms,
                                 json::kDefault | json::kSkipNone))

json::Value vertical_setup_status_to_json(const std::optional<VerticalSetupStatus>& status) {
  return json::to_value(status);
}
json::Value obs_setup_status_to_json(const ObsSetupStatus& status) { return json::to_value(status); }
json::Value destination_test_to_json(const DestinationTestResult& result) { return json::to_value(result); }

}  // namespace corvalith::golive
