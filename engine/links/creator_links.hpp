// "My links": the streamer's channel and social addresses, changed by a
// partial update, saved, and sent to the page and the overlays together with
// what overlays show (empty platform slots filled from the connected
// accounts, and the next scheduled stream). A stored document that can't be
// read is never written over.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "base/json/value_fwd.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// The patch laid over the stored links under the engine's state lock; the
// answer is the links' view with "resolved" after every stored member, as
// the page and the overlays are sent it.
[[nodiscard]] async::Task<EngineResult<std::string>> patch_creator_links(Engine& engine, const json::Value& patch);

// The stored links with "resolved", as the overlays show them; unreadable
// links count as none (logged). Nothing is saved or sent.
[[nodiscard]] async::Task<EngineResult<std::string>> creator_links_view(const Engine& engine);
// The stored links rebuilt against the accounts there are now and sent out;
// unreadable links count as none. A failure is logged only.
[[nodiscard]] async::Task<void> push_creator_links(Engine& engine);

}  // namespace corvalith::engine
