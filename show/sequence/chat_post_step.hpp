// Posting one text to the stream's chats as a step of the show: Twitch,
// YouTube and Kick, those with a connection, one after another; every outcome
// is a step row (never an error). Facebook's chat is never posted to.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

// "skipped" with no chat connected; "failed" when nothing took the text
// (the failures, or the whole send's error); "done" with the text when every
// chat took it, or with the failures when only some did.
[[nodiscard]] async::Task<core::ShowStep> chat_post_step(const engine::Engine& engine, std::string id,
                                                         std::string label, std::string text);

}  // namespace corvalith::show
