// The stream health records the store keeps in "stream_health_history".
#pragma once

#include "core/support/health_record.hpp"

namespace corvalith::store {

// The records are shared with the support report; the store keeps the
// history document.
using core::DestinationEvent;
using core::DestinationHealthSnapshot;
using core::StreamHealthRecord;

}  // namespace corvalith::store
