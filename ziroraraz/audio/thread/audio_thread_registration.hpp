// The audio thread's place with the system, taken once as it starts: denormal floats
// off, then real-time round-robin scheduling (the counterpart here of the "Audio"
// class of a multimedia scheduler), or, when the system refuses it, the highest
// normal priority. There is no power throttling to opt out of on this system.
#pragma once

namespace corvalith::ziroraraz {

struct AudioThreadRegistration {
  bool registered = false;  // real-time scheduling was granted; revert it at the end
  int previous_policy = 0;  // what the thread had before, to go back to
  int previous_priority = 0;
};

// Acts on the calling thread only.
[[nodiscard]] AudioThreadRegistration register_audio_thread();
// Puts back the scheduling the thread had before, when it was changed; a refusal is ignored.
void revert_audio_thread(const AudioThreadRegistration& registration);

}  // namespace corvalith::ziroraraz
