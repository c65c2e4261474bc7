/*
 * Ties the watch's switch and its four thresholds to JSON keys spelled like their members, so they
 * are read and written as one record.
 */
#include "core/show/live_watch_config.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// A member added to LiveWatchConfig needs its own line here.
CORVALITH_JSON_RECORD_FORM(LiveWatchConfig, "LiveWatchConfig", json::kAllDefault,
                           json::field("on", &LiveWatchConfig::on),
                           json::field("mic_silent_s", &LiveWatchConfig::mic_silent_s),
                           json::field("camera_black_s", &LiveWatchConfig::camera_black_s),
                           json::field("camera_frozen_s", &LiveWatchConfig::camera_frozen_s),
                           json::field("destination_down_s", &LiveWatchConfig::destination_down_s))

}  // namespace corvalith::core
