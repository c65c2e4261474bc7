/*
 * Works out the address a destination is sent to, and brings a paused or failed destination back
 * on air. Resuming holds the go-live lock from the first look at the state to the end of the
 * reconcile. What a failed run left behind is cleared and its task closed first, then the pause is
 * lifted, and golive_reconcile acts on the state that results.
 */
#include "engine/golive_tasks/changes/destination_changes.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "connector/connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/close_stopped.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/reach/destination_reach.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationKind;

std::expected<golive::RtmpTarget, std::string> checked_server(std::string_view url) {
  auto target = golive::parse_rtmp_server_url(url);
  if (!target) return std::unexpected(std::string(golive::rtmp_url_error_text(target.error())));
  return std::move(*target);
}

bool is_failed(const golive::DestinationStatus& status) {
  return std::holds_alternative<golive::destination_state::Failed>(status.state);
}

}  // namespace

// A custom server's address is parsed right here, while a platform's has to be resolved and may
// suspend. The destination is taken by value so that the coroutine owns it across that wait.
async::Task<std::expected<golive::RtmpTarget, std::string>> destination_rtmp_target(EngineRef engine,
                                                                                   golive::DestinationConfig d) {
  if (d.kind == DestinationKind::Custom) {
    if (!d.url) co_return std::unexpected(std::string("This server has no address."));
    co_return checked_server(*d.url);
  }
  auto resolving = resolve_platform_target(*engine, std::move(d));
  co_return co_await std::move(resolving);
}

// The caller must already hold the go-live lock, whose guard is passed on to the reconcile. A
// pause is recorded both in the upload protection's list and in the paused map, so both entries go
// before the reconcile looks. An id in neither is no error, which lets a failed destination take
// this path too.
async::Task<void> resume_paused_destination(EngineRef engine, async::MutexGuard& guard, std::string id) {
  GoLiveState& state = engine->golive();
  state.protection.update(
      [&](golive::UploadProtection& p) { std::erase_if(p.paused, [&](const auto& e) { return e.id == id; }); });
  state.paused.update([&](auto& paused) { paused.erase(id); });
  auto reconcile = golive_reconcile(engine, guard);
  co_await std::move(reconcile);
}

async::Task<EngineResult<void>> resume_destination(EngineRef engine, std::string id) {
  GoLiveState& state = engine->golive();
  auto guard = co_await state.golive_lock.lock();
  const bool paused = state.paused.read([&](const auto& held) { return held.contains(id); });
  // A failure shows in one of two places: the failures map, or the status of an entry still in the
  // running map. The second is looked at only when the first has nothing.
  bool failed = state.failures.read([&](const auto& failures) { return failures.contains(id); });
  if (!failed) {
    // Copied out so the status cell's lock is never taken under the map's.
    auto status = state.running.update([&](auto& running) -> std::optional<golive::StatusReader> {
      auto found = running.find(id);
      if (found == running.end()) return std::nullopt;
      return found->second.status;
    });
    failed = status && is_failed(status->get());
  }
  // Refuses an id that is sending normally as well as one that is unknown, before any state is
  // changed.
  if (!paused && !failed) {
    co_return std::unexpected(EngineError{EngineError::Record{
        {ErrorKind::Unavailable, "golive_not_paused", "That platform isn't paused.", "Nothing to resume."}}});
  }
  // A destination can be both paused and failed; this part clears the failure, and the pause is
  // lifted further down.
  if (failed) {
    // The entry is moved out under the map's lock and dealt with after it is released, so the lock
    // isn't held across the wait for the task to close.
    auto entry = state.running.update([&](auto& running) -> std::optional<RunningDestination> {
      auto found = running.find(id);
      if (found == running.end()) return std::nullopt;
      RunningDestination taken = std::move(found->second);
      running.erase(found);
      return taken;
    });
    state.failures.update([&](auto& failures) { failures.erase(id); });
    state.failed_ids.update([&](auto& ids) { ids.erase(id); });
    if (entry) {
      // The stop signal goes out before the close is awaited, as the task has to be told to end
      // first.
      fire_signal(entry->stop);
      if (entry->task) {
        // The task is registered under its id first, because close_stopped_destinations finds it
        // through closing_tasks. The reconcile below starts only once that call has returned.
        track_closing_task(*state.closing_tasks, id, std::move(*entry->task));
        auto closing = close_stopped_destinations(state.closing_tasks, id);
        co_await std::move(closing);
      }
    }
  }
  // The id is moved here because this is its last use; the steps above still needed it.
  auto resuming = resume_paused_destination(engine, guard, std::move(id));
  co_await std::move(resuming);
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
