// The slots of the engine's neighbours that are not built yet: the stream
// history and Discord, actions and automations, plug-ins, the audience
// features, the chat bot, the Studio tools' tasks, speech and the stream info,
// and the desktop's Studio host (set_studio_host, engine/studio_host/studio_host_slot.hpp). Each owner's interface (in this folder) names the
// operations the event pipeline hands over; the owner puts its implementation
// in its slot when it starts. An empty slot skips the hand-off with a debug
// line: nothing here pretends to have done the work.
//
//   engine.handoffs().put<HistoryDiscord>(std::make_shared<MyHistory>());
//   if (auto owner = engine.handoffs().get<HistoryDiscord>()) owner->note_history_event(...);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <utility>

namespace corvalith::engine {

class Handoffs {
 public:
  template <class Owner>
  [[nodiscard]] std::shared_ptr<Owner> get() const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(std::type_index(typeid(Owner)));
    return it == slots_.end() ? nullptr : std::static_pointer_cast<Owner>(it->second);
  }

  template <class Owner>
  void put(std::shared_ptr<Owner> owner) {
    std::shared_ptr<void> previous;  // released after the lock
    std::lock_guard lock(mutex_);
    previous = std::exchange(slots_[std::type_index(typeid(Owner))], std::move(owner));
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> slots_;
};

// The debug line of a hand-off whose owner is not there.
void handoff_skipped(std::string_view what) noexcept;

}  // namespace corvalith::engine
