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
  auto [tx, rx] = async::watch(false);
  while (co_await rx.changed()) {
  }
}

SignalCell new_signal_cell() { return async::watch(false).first; }

void fire_signal(SignalCell& cell) { cell.send(true); }

}  // namespace corvalith::engine
