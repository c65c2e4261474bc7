/*
 * Asks the Speech owner for a clip and waits for its id; with no owner the result is none, as for
 * a failed voice.
 */
#include "engine/handoffs/speech.hpp"

#include <utility>

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

async::Task<std::optional<std::string>> cloud_tts_synthesize(EngineRef engine, std::string text) {
  if (auto owner = engine->handoffs().get<Speech>()) {
    auto speaking = owner->cloud_tts_synthesize(engine, std::move(text));
    co_return co_await std::move(speaking);
  }
  handoff_skipped("alert speech");
  co_return std::nullopt;
}

}  // namespace corvalith::engine
