/*
 * Starts and awaits go-live tasks, and gives the session's waits a one-shot signal built on a
 * watched bool. A fired cell is not reset but replaced, so `renew_golive_watch` must run before
 * the next session's waits take their cell.
 */
#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

namespace {

constexpr std::chrono::milliseconds kEndPoll{10};

}  // namespace

GoLiveState::GoLiveState() : config(golive::go_live_config_default()), stream_watch(async::watch(StreamWatch{}).first) {}

GoLiveTask spawn_golive_task(const async::Executor& executor, std::string name, async::Task<void> task) {
  return GoLiveTask{async::spawn_abortable(executor, std::move(name), std::move(task))};
}

async::Task<void> wait_golive_task(GoLiveTask task) {
  while (!task.handle.is_finished()) co_await async::sleep_for(kEndPoll);
}

async::Task<void> wait_forever() {
  // `tx` must stay in this frame: with its sender gone, `changed` would report the end and the
  // wait would finish.
  auto [tx, rx] = async::watch(false);
  while (co_await rx.changed()) {
  }
}

SignalCell new_signal_cell() { return async::watch(false).first; }

void fire_signal(SignalCell& cell) { cell.send(true); }

async::Task<void> signal_fired(SignalCell cell) {
  auto watch = cell.subscribe();
  // Looking at the value before waiting catches a cell fired before this subscription.
  while (!watch.get()) {
    auto changing = watch.changed();
    if (!co_await std::move(changing)) {
      auto never = wait_forever();
      co_await std::move(never);
    }
  }
}

void touch_golive_watch(GoLiveState& state) {
  auto cell = current_session_cell(state);
  fire_signal(cell);
}

void renew_golive_watch(GoLiveState& state) {
  state.session_signal.update([](SessionSignal& s) {
    ++s.generation;
    s.cell = new_signal_cell();
  });
}

SignalCell current_session_cell(GoLiveState& state) {
  return state.session_signal.read([](const SessionSignal& s) { return s.cell; });
}

}  // namespace corvalith::engine
