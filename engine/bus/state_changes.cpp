#include "engine/bus/state_changes.hpp"

#include "engine/engine.hpp"

namespace corvalith::engine {

// The signal keeps no receiver of its own: those who wait subscribe.
StateChanges::StateChanges() : signal_(async::watch<std::uint64_t>(0).first) {}

void StateChanges::notify() { signal_.send(changes_.fetch_add(1, std::memory_order_relaxed) + 1); }

void notify_state_changed(Engine& engine) { engine.state_changes().notify(); }

}  // namespace corvalith::engine
