/*
 * Waits for an encode's next key frame while also watching for a cancel, a stop, the stream's end
 * and the time limit. Each round reads the current values, returns if one of them decides, and
 * otherwise sleeps until one changes. A wake-up doesn't say what changed, so the loop looks at
 * everything again.
 */
#include "engine/golive_tasks/changes/keyframe_wait.hpp"

#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"

namespace corvalith::engine {

namespace {

// What woke the wait: look again, or its end.
enum class Wake : std::uint8_t { LookAgain, Timeout };

using BoolWatch = async::WatchReceiver<bool>;

template <class T>
async::Task<Wake> value_changed(async::WatchReceiver<T>& watch) {
  auto changing = watch.changed();
  // A watch whose sender is gone can't change again: keep waiting on the rest.
  if (!co_await std::move(changing)) {
    auto never = wait_forever();
    co_await std::move(never);
  }
  co_return Wake::LookAgain;
}

async::Task<Wake> time_passed(std::chrono::steady_clock::duration left) {
  auto sleeping = async::sleep_for(left);
  co_await std::move(sleeping);
  co_return Wake::Timeout;
}

// Returns the same type it takes, so races can be nested to wait on more than two things.
async::Task<Wake> either(async::Task<Wake> a, async::Task<Wake> b) {
  auto race = async::first_of(std::move(a), std::move(b));
  auto got = co_await std::move(race);
  co_return std::visit([](Wake w) { return w; }, got);
}

}  // namespace

async::Task<KeyframeWait> wait_for_keyframe(std::shared_ptr<golive::MediaHub> hub, std::uint64_t start_count,
                                            SignalCell cancel, SignalCell stop,
                                            std::chrono::steady_clock::duration limit) {
  auto counts = hub->keyframes();
  auto stream = hub->stream_state();
  BoolWatch cancelled = cancel.subscribe();
  BoolWatch stopping = stop.subscribe();
  const golive::StreamState began = stream.get();
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked first, so a cancel wins over a key frame that is there too.
    if (cancelled.get() || stopping.get()) co_return KeyframeWait::Stopped;
    if (counts.get() > start_count) co_return KeyframeWait::Keyframe;
    const golive::StreamState now = stream.get();
    // A stream that wasn't active at the start can't end the wait. A new generation means another
    // stream has taken its place.
    if (began.active && (!now.active || now.generation != began.generation)) co_return KeyframeWait::EncodeStopped;
    // Worked out anew each round, so wake-ups don't stretch the limit: woken after 1 s of 3, it
    // waits 2 more.
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) co_return KeyframeWait::Timeout;

    auto cells = either(value_changed(cancelled), value_changed(stopping));
    auto hub_changes = either(value_changed(counts), value_changed(stream));
    auto events = either(std::move(cells), std::move(hub_changes));
    auto waking = either(std::move(events), time_passed(left));
    if (co_await std::move(waking) == Wake::Timeout) co_return KeyframeWait::Timeout;
  }
}

}  // namespace corvalith::engine
