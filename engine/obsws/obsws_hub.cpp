/*
 * Raises the server generation, takes in listeners and sessions, and ends them at shut-down.
 * Storing and ending meet through the closed flag, which is read under the lock of the slot that
 * holds the handle. A task is therefore either stored in time for end_tasks to find it, or seen as
 * late and aborted by the very call that brought it.
 */
#include "engine/obsws/obsws_hub.hpp"

#include <algorithm>

namespace corvalith::engine {

// The hub keeps no receiver of its own: each session subscribes.
ObswsHub::ObswsHub() : generation_(async::watch<std::uint64_t>(0).first) {}

std::uint64_t ObswsHub::raise_generation() {
  std::uint64_t now = 0;
  // Taking the number inside the change, not by a read afterwards, keeps another caller's raise in
  // between from being returned here.
  generation_.modify([&](std::uint64_t& g) { now = ++g; });
  return now;
}

void ObswsHub::put_listener(ObswsListener listener) {
  // Checked inside the slot's lock: end_tasks closes first, then takes the slot.
  const bool late = listener_.update([&](std::optional<ObswsListener>& slot) {
    if (closed_.load()) return true;
    slot = std::move(listener);
    return false;
  });
  // The late branch returned before the move, so listener still holds its stop signal and task
  // here.
  if (late) {
    listener.stop.send(true);
    listener.task.abort();
  }
}

void ObswsHub::keep_session(async::AbortHandle session) {
  const bool late = sessions_.update([&](std::vector<async::AbortHandle>& all) {
    if (closed_.load()) return true;
    // Finished handles are dropped whenever a session is added, so the list doesn't grow with
    // every session ever accepted.
    std::erase_if(all, [](const async::AbortHandle& s) { return s.is_finished(); });
    all.push_back(session);
    return false;
  });
  if (late) session.abort();
}

std::size_t ObswsHub::end_tasks(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // One deadline serves both rounds of waiting: with a limit of 500 ms and 300 ms spent on the
  // listener, 200 ms remain for the others. Once it has passed the wait is 0, not negative.
  auto left = [&] {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                    std::chrono::milliseconds{0});
  };
  std::vector<async::AbortHandle> ending;
  // The flag is raised under each slot's lock, so nothing put in after is missed.
  (void)listener_.update([&](std::optional<ObswsListener>& slot) {
    closed_.store(true);
    if (slot) {
      slot->stop.send(true);
      slot->task.abort();
      ending.push_back(slot->task);
    }
    slot.reset();
  });
  std::size_t running = 0;
  for (const auto& task : ending) {
    if (!task.wait_until_finished(left())) ++running;
  }
  ending.clear();
  event_task_.update([&](std::optional<async::AbortHandle>& slot) {
    if (slot) ending.push_back(*slot);
    slot.reset();
  });
  sessions_.update([&](std::vector<async::AbortHandle>& all) {
    ending.insert(ending.end(), all.begin(), all.end());
    all.clear();
  });
  // All are aborted before the first wait, so they wind down side by side within the time left.
  for (const auto& task : ending) task.abort();
  for (const auto& task : ending) {
    if (!task.wait_until_finished(left())) ++running;
  }
  return running;
}

}  // namespace corvalith::engine
