/*
 * Builds the status answer by handing the record form below to json::to_value, with no logic of
 * its own.
 */
#include "engine/studio/studio_engine_status.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

// version, renderer and detail are written as null when empty, so those keys are always there.
// kSkipNone drops recovered and safe_mode instead, and a reader must take their absence to mean
// nothing is held.
CORVALITH_JSON_RECORD_FORM(StudioEngineStatus, "StudioEngineStatus",
                           json::field("available", &StudioEngineStatus::available),
                           json::field("running", &StudioEngineStatus::running),
                           json::field("version", &StudioEngineStatus::version),
                           json::field("renderer", &StudioEngineStatus::renderer),
                           json::field("detail", &StudioEngineStatus::detail),
                           json::field("recovered", &StudioEngineStatus::recovered, json::kDefault | json::kSkipNone),
                           json::field("safe_mode", &StudioEngineStatus::safe_mode, json::kDefault | json::kSkipNone))

json::Value studio_engine_status_to_json(const StudioEngineStatus& status) { return json::to_value(status); }

}  // namespace corvalith::engine
