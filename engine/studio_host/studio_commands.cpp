/*
 * Sends commands to the Studio host after checking their fields, and turns the host's answer into
 * the engine's result. A command runs through a fixed order: check, put held items back before an
 * undo or redo, run, and, after a vertical start or stop that succeeded, bring the vertical stream
 * into line. Sound levels take a shorter way through the host's meters and join the command path
 * only when the meters give nothing.
 */
#include "engine/studio_host/studio_commands.hpp"

#include <utility>
#include <variant>

#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/held_put_back.hpp"
#include "engine/studio_host/studio_field_help.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_vertical_stream.hpp"

namespace corvalith::engine {

namespace {

// The vertical canvas went on or off: a go-live session is reconciled by its
// loop, else the Studio's own vertical stream follows the main one.
async::Task<void> follow_vertical_canvas(const Engine& engine, bool started) {
  GoLiveState& state = engine.golive();
  // Held until this coroutine ends, waits included, so the session can't be judged active here and
  // change under the same lock before the follow-up is done.
  auto guard = co_await state.golive_lock.lock();
  if (started) {
    auto reading = refresh_studio_output_info(engine);
    (void)co_await std::move(reading);
  }
  // An active session is only woken: its loop does the reconciling, and syncing here as well would
  // make two of them act on one stream.
  if (golive_session_active(state)) {
    state.changed.raise();
    co_return;
  }
  auto syncing = sync_vertical_stream(engine);
  (void)co_await std::move(syncing);
}

}  // namespace

async::Task<EngineResult<json::Value>> run_studio_command(const Engine& engine, studio::StudioCommand command) {
  if (auto checked = studio_field_help(command); !checked) co_return std::unexpected(std::move(checked.error()));
  // A hold left in force would be taken for part of the edit being undone.
  if (std::holds_alternative<studio::command::Undo>(command) ||
      std::holds_alternative<studio::command::Redo>(command)) {
    auto putting = put_back_held_items(engine);
    co_await std::move(putting);
  }
  // Both kinds are noted now because the command is moved into the host below and can't be asked
  // afterwards.
  const bool vertical_on = std::holds_alternative<studio::command::StartVertical>(command);
  const bool vertical_off = std::holds_alternative<studio::command::StopVertical>(command);
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto running = (*host)->run_command(std::move(command));
  auto answer = from_host(co_await std::move(running));
  // The host isn't needed any more, so it isn't kept alive through the follow-up, which may wait
  // for the lock.
  host->reset();
  if (answer && (vertical_on || vertical_off)) {
    auto following = follow_vertical_canvas(engine, vertical_on);
    co_await std::move(following);
  }
  co_return answer;
}

async::Task<EngineResult<json::Value>> studio_sound_levels(const Engine& engine, std::vector<std::string> names,
                                                           bool direct, bool alternate) {
  studio::StudioCommand command = studio::command::SampleLevels{std::move(names), alternate};
  if (auto checked = studio_field_help(command); !checked) co_return std::unexpected(std::move(checked.error()));
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // A reference into the command, not a copy: the names must stay in place in case the command has
  // to be sent after all. It isn't used once the command is moved.
  const auto& sources = std::get<studio::command::SampleLevels>(command).sources;
  auto levels = alternate ? (*host)->meter_levels_alt(sources, direct) : (*host)->meter_levels(sources, direct);
  if (levels) co_return std::move(*levels);
  // Let go before falling back, since the command path looks up the host for itself.
  host->reset();
  auto running = run_studio_command(engine, std::move(command));
  co_return co_await std::move(running);
}

}  // namespace corvalith::engine
