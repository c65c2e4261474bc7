// Putting back what push-to-hold keys hold. The Studio keeps a hold as an
// override that is never saved, so putting one back is clearing it. A put-back
// the Studio refuses for a passing reason waits in the held table and is tried
// again a few times a little apart, and at the next press or put-back of all;
// one whose item or filter is gone is dropped.
//
//   co_await put_back_held_items(engine);  // before an undo or a collection change
#pragma once

#include <optional>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/studio_host/held_items.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::engine {

class Engine;

// Whether a Studio failure says the thing acted on no longer exists.
[[nodiscard]] bool error_means_missing(std::string_view text);

// The hold's override set to `state`; none clears it, so the collection's own
// state shows again.
[[nodiscard]] studio::StudioCommand hold_command(const HeldEntry& entry, std::optional<bool> state);

// The waiting put-backs tried once more; those still refused wait again.
[[nodiscard]] async::Task<void> retry_pending_restores(const Engine& engine);

// One entry put back; a refusal waits and is retried, never reaching the caller.
[[nodiscard]] async::Task<void> put_back_hold(const Engine& engine, HeldEntry entry);

// Every hold put back and the table emptied. Never fails.
[[nodiscard]] async::Task<void> put_back_held_items(const Engine& engine);

}  // namespace corvalith::engine
