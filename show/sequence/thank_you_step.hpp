// The thank-you message at a show's end: the recap message filled with the
// stream's figures (whom to thank, new followers and subscriptions, how long
// it ran) and posted to the connected chats, as the "recap" step row. Nothing
// here holds the ending back: figures that can't be read count as none, and a
// template that doesn't parse sends an empty text, which the send refuses.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

// `session` is the ending's own copy: its start stands in for the stream's
// when no platform is live.
[[nodiscard]] async::Task<core::ShowStep> thank_you_step(const engine::Engine& engine, const core::ShowSession& session,
                                                         std::string recap_message);

}  // namespace corvalith::show
