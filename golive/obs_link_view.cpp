#include "golive/obs_link_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {

using json::field;

CORVALITH_JSON_RECORD_FORM(VerticalPointing, "VerticalPointing", field("points_here", &VerticalPointing::points_here),
                           field("streaming", &VerticalPointing::streaming), field("before", &VerticalPointing::before))

CORVALITH_JSON_RECORD_FORM(AitumOutput, "AitumOutput", field("name", &AitumOutput::name),
                           field("platform", &AitumOutput::platform), field("live", &AitumOutput::live))

CORVALITH_JSON_RECORD_FORM(ObsLinkView, "ObsLinkView", field("connected", &ObsLinkView::connected),
                           field("points_here", &ObsLinkView::points_here), field("streaming", &ObsLinkView::streaming),
                           field("before", &ObsLinkView::before), field("aitum", &ObsLinkView::aitum),
                           field("vertical", &ObsLinkView::vertical))

CORVALITH_JSON_RECORD_FORM(DestinationTestResult, "DestinationTestResult", field("ok", &DestinationTestResult::ok),
                           field("rtt_ms", &DestinationTestResult::rtt_ms, json::kDefault | json::kSkipNone),
                           field("message", &DestinationTestResult::message),
                           field("srt_latency_ms", &DestinationTestResult::srt_latency_ms,
                                 json::kDefault | json::kSkipNone))

json::Value vertical_pointing_to_json(const std::optional<VerticalPointing>& pointing) {
  return json::to_value(pointing);
}
json::Value obs_link_view_to_json(const ObsLinkView& view) { return json::to_value(view); }
json::Value destination_test_to_json(const DestinationTestResult& result) { return json::to_value(result); }

}  // namespace corvalith::golive
