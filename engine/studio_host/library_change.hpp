// The way into a change of the Studio library that can replace what is open (a
// scene collection or a profile): the Studio switch lock, held by the caller
// for its change, the refusal while any output is active, and, with `put_back`
// before a collection changes, every push-to-hold put back. The way out is
// finish_library_change ("engine/golive_tasks/loop/library_change_end.hpp").
//
//   auto held = co_await begin_library_change(engine, "collections", true);
//   if (!held) return held.error();
//   ... the change, then drop *held
#pragma once

#include <memory>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

class Engine;

// The chain holding the Studio switch lock; dropping it lets go.
[[nodiscard]] async::Task<EngineResult<std::unique_ptr<studio::LockChain>>> begin_library_change(const Engine& engine,
                                                                                                 std::string_view kind,
                                                                                                 bool put_back);

}  // namespace corvalith::engine
