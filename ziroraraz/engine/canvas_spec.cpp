/*
 * Falls back to the shared audience 0 unless items marked for the other side exist: a recording
 * (2) stays 2 just when stream-only items must be left out of it.
 */
#include "ziroraraz/engine/canvas_spec.hpp"

namespace corvalith::ziroraraz {

std::uint8_t adjusted_audience(std::uint8_t audience, bool has_stream_only, bool has_recording_only) {
  if (audience == 2) return has_stream_only ? 2 : 0;
  if (audience != 0) return has_recording_only ? audience : 0;
  return 0;
}

}  // namespace corvalith::ziroraraz
