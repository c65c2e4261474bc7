/*
 * Binds the three kept members to their JSON names and marks each one with the default option.
 */
#include "core/show/saved_stream_info.hpp"

#include "base/json/form.hpp"

namespace corvalith::core::stream_info {

CORVALITH_JSON_RECORD_FORM(Saved, "Saved", json::field("presets", &Saved::presets, json::kDefault),
                           json::field("history", &Saved::history, json::kDefault),
                           json::field("youtube_pending", &Saved::youtube_pending, json::kDefault))

}  // namespace corvalith::core::stream_info
