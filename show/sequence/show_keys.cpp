/*
 * Turns one key press into one operation on the show or, when no show applies, on the Studio's
 * stream. Each action copies the stage and flags out in a single with() call and chooses from that
 * copy, so the state can move on before the chosen operation runs. Whatever that operation
 * returns, done() cuts it down to success or its error.
 */
#include "show/sequence/show_keys.hpp"

#include <utility>

#include "base/json/value.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "show/sequence/at_zero.hpp"
#include "show/sequence/show_end.hpp"
#include "show/sequence/show_start.hpp"

namespace corvalith::show {

namespace {

using core::ShowStage;
using engine::EngineResult;

template <class T>
EngineResult<void> done(EngineResult<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

async::Task<EngineResult<void>> studio_streaming(const engine::Engine& engine, bool on) {
  auto switching = engine::studio_set_streaming(engine, on);
  co_return done(co_await std::move(switching));
}

}  // namespace

bool show_is_set_up(const core::ShowConfig& c) {
  // Alerts, bot, live scene and start_stream aren't looked at, so a config with only those set
  // gets the plain stream switch from the go-live key.
  return c.discord || c.starting_scene || c.ending_scene || c.countdown_s != 0 || c.preset_id || c.replay_buffer;
}

async::Task<EngineResult<void>> go_live_key_action(engine::EngineRef engine) {
  const auto [ending, stage] =
      engine->show().with([](const engine::ShowState& s) { return std::pair{s.ending, s.stage}; });
  // Checked before the stage, because the flag can be set while the stage still reads Live.
  if (ending) co_return std::unexpected(engine::EngineError::conflict("The show is ending. Wait a moment and try again."));
  switch (stage) {
    case ShowStage::Starting:
      co_return EngineResult<void>{};
    case ShowStage::PreShow:
      co_return done(co_await cut_to_live(*engine));
    case ShowStage::Countdown:
      co_return done(co_await skip_countdown(*engine));
    case ShowStage::Live: {
      auto asking = engine::studio_stream_status(*engine);
      auto status = co_await std::move(asking);
      // A status that can't be read lets the stream be switched on.
      if (status && status->is_object()) {
        // Only a boolean true counts as already streaming; a missing or differently typed field
        // goes on to the switch.
        const auto active = status->find("active");
        if (active != status->end() && active->is_boolean() && active->get<bool>()) co_return EngineResult<void>{};
      }
      co_return co_await studio_streaming(*engine, true);
    }
    case ShowStage::Idle:
    case ShowStage::Ending:
      break;
  }
  // Idle and Ending both come here. The first true skips the pre-flight gate, the second starts
  // the stream whatever the config's start_stream says.
  if (show_is_set_up(engine->studio().show())) co_return done(co_await start_show(engine, true, true));
  co_return co_await studio_streaming(*engine, true);
}

async::Task<EngineResult<void>> end_key_action(engine::EngineRef engine) {
  struct Seen {
    ShowStage stage;
    bool ending;
    bool stop_pending;
  };
  const auto seen = engine->show().with([](const engine::ShowState& s) { return Seen{s.stage, s.ending, s.stop_pending}; });
  if (seen.ending) co_return EngineResult<void>{};
  switch (seen.stage) {
    case ShowStage::Starting:
    case ShowStage::PreShow:
    case ShowStage::Countdown:
    case ShowStage::Live:
      co_return done(co_await end_show(engine, false, true));
    case ShowStage::Ending:
      // A second press while the stop is still waiting ends the wait. With no stop pending, the
      // stream is switched off directly below.
      if (seen.stop_pending) co_return done(co_await end_show(engine, true, std::nullopt));
      break;
    case ShowStage::Idle:
      break;
  }
  co_return co_await studio_streaming(*engine, false);
}

}  // namespace corvalith::show
