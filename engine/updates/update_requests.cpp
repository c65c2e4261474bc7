/*
 * Carries out the update requests that have to wait. Both work on the state in engine.updates()
 * and wake a worker through its notifies. A check notes the current revision, raises
 * check_requested and waits for a higher one; an install claims the Downloading phase under the
 * lock, runs the backup as a blocking job and raises install_requested last.
 */
#include "engine/updates/update_requests.hpp"

#include <utility>

#include "base/async/first_of.hpp"
#include "base/log.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/db/database.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith"};

EngineError refusal_error(UpdateRefusal refusal) {
  return {EngineError::Record{ErrorRecord{refusal.kind, std::move(refusal.body.code), std::move(refusal.body.message),
                                          std::move(refusal.body.hint)}}};
}

// Waits for a finished check numbered above `noted`, at most until `deadline`.
async::Task<void> wait_for_check(async::WatchReceiver<std::uint64_t> checks, std::uint64_t noted,
                                 std::chrono::steady_clock::time_point deadline) {
  // With `noted` at 4, revision 4 is an earlier check and 5 ends the wait. The time left is worked
  // out again on each pass, so a wake-up never extends the deadline.
  while (checks.get() <= noted) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) co_return;
    auto changed = async::with_timeout(checks.changed(), left);
    auto got = co_await std::move(changed);
    if (!got || !*got) co_return;  // out of time, or the engine went away
  }
}

}  // namespace

async::Task<std::optional<UpdateRefusal>> request_update_check(Engine& engine) {
  if (auto refused = check_can_install(engine)) co_return refused;
  // The receiver and the revision are taken before the raise. Read afterwards, the revision could
  // already count the answer of a quick updater, and the wait would then run to its deadline.
  auto checks = engine.updates().finished_checks();
  const std::uint64_t noted = engine.updates().state().revision;
  engine.updates().check_requested.raise();
  auto waiting = wait_for_check(std::move(checks), noted, std::chrono::steady_clock::now() + kUpdateCheckWait);
  co_await std::move(waiting);
  co_return std::nullopt;
}

async::Task<EngineResult<std::string>> begin_update_install(Engine& engine) {
  // Both reads can take the Updates mutex, which isn't recursive, so they must come before
  // update(), which holds it while the lambda runs.
  const OutputActivity activity = studio_output_activity(engine);
  const std::string page = engine.updates().download_page();
  UpdateState before;
  auto decided = engine.updates().update([&](UpdateState& s) -> std::expected<std::string, UpdateRefusal> {
    UpdateStatus view;
    if (s.offer) view.latest = s.offer->latest;
    view.can_install = s.can_install;
    view.store = s.store;
    view.install.phase = s.phase;
    if (auto refused = check_update_install_allowed(view, activity, page)) return std::unexpected(std::move(*refused));
    before = s;
    s.phase = UpdatePhase::Downloading;
    // The offer is set here: without one, view.latest is empty and the check above has refused.
    s.version = s.offer->latest;
    s.downloaded = 0;
    s.total.reset();
    return s.offer->latest;
  });
  if (!decided) co_return std::unexpected(refusal_error(std::move(decided.error())));
  publish_update_status(engine);

  auto backing_up = run_blocking(engine, [](store::Database& db) { return db.backup_database("before-update"); });
  auto backed_up = co_await std::move(backing_up);
  if (!backed_up) {
    const std::string reason = to_text(backed_up.error());
    base::log_warn(kLog, "no backup before the update error={}", reason);
    // Puts back just the four fields the claim overwrote, not the whole copy, so a check recorded
    // during the backup isn't lost.
    engine.updates().update([&](UpdateState& s) {
      s.phase = before.phase;
      s.version = before.version;
      s.downloaded = before.downloaded;
      s.total = before.total;
    });
    publish_update_status(engine);
    co_return std::unexpected(EngineError::unavailable(
        "Corvalith couldn't back up your data before updating, so the update didn't start (" + reason +
        "). Check that the disk isn't full, then press Update again."));
  }
  engine.updates().install_requested.raise();
  co_return std::move(*decided);
}

}  // namespace corvalith::engine
