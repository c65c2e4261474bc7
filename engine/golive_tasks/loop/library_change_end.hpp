// The way out of a change of the Studio library, once the change is made and
// the switch lock let go: a switched collection settles Safe Mode's offer and
// drops what push-to-hold keys held without putting it back, and the go-live
// outputs are brought in step with what the Studio now shows.
//
//   co_await finish_library_change(engine, {.switched = true, .studio_present = true});
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

struct LibraryChangeEnd {
  bool switched = false;        // a scene collection was switched or replaced
  bool studio_present = false;  // a Studio host was there when the change began
};
// Never fails: what it can't bring in step stays for the next change.
async::Task<void> finish_library_change(EngineRef engine, LibraryChangeEnd end);

}  // namespace corvalith::engine
