// The sound pump never spends its own time letting things go: whatever it drops (the
// sounds it took out in a pass, a device stream it closes) is released by a short-lived
// thread "corvalith-sound-drop", since a release can free large buffers, close a device
// or wait for a decoder's threads.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

// Releases what it holds on a new detached thread; when no thread can be started,
// warns and releases it here.
void release_held_elsewhere(std::shared_ptr<void> held);

template <class T>
void release_off_pump_thread(T value) {
  release_held_elsewhere(std::make_shared<T>(std::move(value)));
}
// An empty list only frees its storage, here.
template <class T>
void release_off_pump_thread(std::vector<T> values) {
  if (values.empty()) return;
  release_held_elsewhere(std::make_shared<std::vector<T>>(std::move(values)));
}

// Held by the sound pump while it releases device streams.
class PumpReleasingMark {
 public:
  PumpReleasingMark();
  ~PumpReleasingMark();
  PumpReleasingMark(const PumpReleasingMark&) = delete;
  PumpReleasingMark& operator=(const PumpReleasingMark&) = delete;

 private:
  bool outer_;
};
[[nodiscard]] bool pump_is_releasing();

// A device stream let go: off the pump's thread when the pump releases it, in place
// on any other thread.
template <class T>
void release_sound_stream(T stream) {
  if (pump_is_releasing()) release_off_pump_thread(std::move(stream));
}

}  // namespace corvalith::ziroraraz
