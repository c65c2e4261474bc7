// The one way into the Studio library (scene collections and profiles) for the
// library routes and the obs-websocket server: the request checked, then run by
// the desktop Studio when it is attached, else on the library files. Changes run
// in a task of their own, serialised with every other change of the Studio's
// collections and settings, so a change once started ends whoever still waits.
//
//   auto listing = co_await studio_library_call(engine, "collections", studio::shelf_op::List{});
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "studio/host/shelf_op.hpp"

namespace corvalith::engine {

// The first rule the request breaks, as the invalid error with its text.
[[nodiscard]] EngineResult<void> validate_shelf_op(const studio::ShelfOp& op, std::string_view kind);

// List: {"current", "list": [{"id", "name"}]}; Create: {"id"}; Switch: {"id"}
// (with "note" from the Studio); Import: {"id", "name", "previous_id"}; Export:
// the entry's document; Rename and Delete: null.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_library_call(EngineRef engine, std::string kind,
                                                                         studio::ShelfOp op);

}  // namespace corvalith::engine
