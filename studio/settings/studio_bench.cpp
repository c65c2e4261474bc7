/*
 * Defines the JSON form of a saved encoder measurement, tying each member to its key.
 */
#include "studio/settings/studio_bench.hpp"

#include "base/json/form.hpp"

namespace corvalith::studio {

// Only is_software has a default, so a record without that key still reads, while the other keys
// are declared without one.
CORVALITH_JSON_RECORD_FORM(PersistedStudioBench, "PersistedStudioBench",
                           json::field("encoder_id", &PersistedStudioBench::encoder_id),
                           json::field("is_software", &PersistedStudioBench::is_software, json::kDefault),
                           json::field("max_mpx_s", &PersistedStudioBench::max_mpx_s),
                           json::field("max_sessions_ok", &PersistedStudioBench::max_sessions_ok),
                           json::field("measured_at", &PersistedStudioBench::measured_at),
                           json::field("host_sig", &PersistedStudioBench::host_sig));

}  // namespace corvalith::studio
