// What a sound stream's error report does: a glitch (the stream moved to other
// speakers, no real-time scheduling, an under- or overrun) is noted and changes
// nothing lasting; any other error means the stream stopped, which an input records
// (its pull then opens it again) and monitoring flags (its thread reopens the
// speakers).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ziroraraz/audio/hand_over_slots.hpp"

namespace corvalith::ziroraraz {

enum class SoundStreamTrouble : std::uint8_t { Rerouted, RealtimeRefused, Xrun, Lost };

struct SoundStreamError {
  SoundStreamTrouble kind = SoundStreamTrouble::Lost;
  std::string text;
};

// An input stream's error: glitches are logged at debug level; a lost stream is
// logged and recorded as "it stopped (…)", the first such error only.
void on_input_stream_error(CaptureShared& shared, const SoundStreamError& error);

struct MonitorStats {
  std::atomic<std::uint64_t> underruns{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> rerouted{false};
};

// The monitoring stream's error: a move to other speakers is followed, under- and
// overruns are counted, anything else stops the stream until it is opened again.
void on_monitor_stream_error(MonitorStats& stats, const SoundStreamError& error);

}  // namespace corvalith::ziroraraz
