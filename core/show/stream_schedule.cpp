/*
 * Names the JSON keys of the schedule's two record types and orders planned streams by their start
 * time.
 */
#include "core/show/stream_schedule.hpp"

#include <algorithm>

#include "base/json/form.hpp"

namespace corvalith::core {

// A missing id, url or note reads as absent, and an absent one is left out when written. In the
// stream record below, reminded and broadcasts may also be missing on reading, but they are still
// written.
CORVALITH_JSON_RECORD_FORM(PlatformBroadcast, "PlatformBroadcast", json::field("platform", &PlatformBroadcast::platform),
                           json::field("id", &PlatformBroadcast::id, json::kDefault | json::kSkipNone),
                           json::field("url", &PlatformBroadcast::url, json::kDefault | json::kSkipNone),
                           json::field("note", &PlatformBroadcast::note, json::kDefault | json::kSkipNone))

CORVALITH_JSON_RECORD_FORM(ScheduledStream, "ScheduledStream", json::field("id", &ScheduledStream::id),
                           json::field("info", &ScheduledStream::info),
                           json::field("platforms", &ScheduledStream::platforms),
                           json::field("start_ms", &ScheduledStream::start_ms),
                           json::field("remind_minutes", &ScheduledStream::remind_minutes),
                           json::field("reminded", &ScheduledStream::reminded, json::kDefault),
                           json::field("broadcasts", &ScheduledStream::broadcasts, json::kDefault))

std::vector<ScheduledStream> schedule_by_start(std::vector<ScheduledStream> streams) {
  // A plain sort could swap two streams with the same start_ms; the stable one can't.
  std::ranges::stable_sort(streams, {}, &ScheduledStream::start_ms);
  return streams;
}

}  // namespace corvalith::core
