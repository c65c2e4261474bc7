#include "wincam/windows/filter_shared.hpp"

#include "wincam/windows/com_object.hpp"

namespace corvalith::wincam {

FilterShared::~FilterShared() {
  drop_ref(clock);
  drop_ref(connected_pin);
  drop_ref(input);
  drop_ref(allocator);
  // The last holder may be the streaming thread itself, which is ending.
  if (run && run->thread.joinable()) run->thread.detach();
}

void end_stream_run(std::optional<StreamRun> run) {
  if (!run) return;
  run->stop->store(true, std::memory_order_release);
  if (run->thread.joinable()) run->thread.join();
}

}  // namespace corvalith::wincam
