#include "server/routes/core/update_routes.hpp"

#include <chrono>

#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/updates/update_state.hpp"
#include "server/http/api_error.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/db/database.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith"};

Response refusal_reply(engine::UpdateRefusal refusal) {
  const std::uint16_t status = refusal.kind == engine::ErrorKind::NotFound ? 404 : 409;
  return api_error_response(api_error(status, std::move(refusal.body.code), std::move(refusal.body.message),
                                      std::move(refusal.body.hint)));
}

Response status_reply(const engine::Engine& engine) {
  return json_reply(200, json::to_text(engine::read_update_status(engine)));
}

// The version answered under `member`, as a JSON object.
Response accepted_reply(std::string_view member, const std::string& version) {
  return json_reply(202, "{" + json::to_text(std::string(member)) + ":" + json::to_text(version) + "}");
}

// Waits for a finished check numbered above `noted`, at most until `deadline`.
async::Task<void> wait_for_check(async::WatchReceiver<std::uint64_t> checks, std::uint64_t noted,
                                 std::chrono::steady_clock::time_point deadline) {
  while (checks.get() <= noted) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) co_return;
    auto changed = async::with_timeout(checks.changed(), left);
    auto got = co_await std::move(changed);
    if (!got || !*got) co_return;  // out of time, or the engine went away
  }
}

}  // namespace

async::Task<Response> update_status_route(ServerState state, Request&) { co_return status_reply(*state.engine); }

async::Task<Response> update_check_route(ServerState state, Request&) {
  engine::Engine& engine = *state.engine;
  if (auto refused = engine::check_can_install(engine)) co_return refusal_reply(std::move(*refused));
  auto checks = engine.updates().finished_checks();
  const std::uint64_t noted = engine.updates().state().revision;
  engine.updates().check_requested.raise();
  auto waiting = wait_for_check(std::move(checks), noted, std::chrono::steady_clock::now() + kUpdateCheckWait);
  co_await std::move(waiting);
  co_return status_reply(engine);
}

async::Task<Response> update_install_route(ServerState state, Request&) {
  engine::Engine& engine = *state.engine;
  const engine::OutputActivity activity = engine::studio_output_activity(engine);
  const std::string page = engine.updates().download_page();
  // Checked and marked in one step, so two presses can't both start a download.
  engine::UpdateState before;
  auto decided = engine.updates().update(
      [&](engine::UpdateState& s) -> std::expected<std::string, engine::UpdateRefusal> {
        engine::UpdateStatus view;
        if (s.offer) view.latest = s.offer->latest;
        view.can_install = s.can_install;
        view.store = s.store;
        view.install.phase = s.phase;
        if (auto refused = engine::check_update_install_allowed(view, activity, page)) {
          return std::unexpected(std::move(*refused));
        }
        before = s;
        s.phase = engine::UpdatePhase::Downloading;
        s.version = s.offer->latest;
        s.downloaded = 0;
        s.total.reset();
        return s.offer->latest;
      });
  if (!decided) co_return refusal_reply(std::move(decided.error()));
  engine::publish_update_status(engine);

  auto backing_up = engine::run_blocking(engine, [](store::Database& db) { return db.backup_database("before-update"); });
  auto backed_up = co_await std::move(backing_up);
  if (!backed_up) {
    const std::string reason = engine::to_text(backed_up.error());
    base::log_warn(kLog, "no backup before the update error={}", reason);
    engine.updates().update([&](engine::UpdateState& s) {
      s.phase = before.phase;
      s.version = before.version;
      s.downloaded = before.downloaded;
      s.total = before.total;
    });
    engine::publish_update_status(engine);
    co_return api_error_response(api_error(
        422, "unavailable",
        "Corvalith couldn't back up your data before updating, so the update didn't start (" + reason +
            "). Check that the disk isn't full, then press Update again."));
  }
  engine.updates().install_requested.raise();
  co_return accepted_reply("installing", *decided);
}

async::Task<Response> update_restart_route(ServerState state, Request&) {
  auto accepted = engine::request_update_restart(*state.engine);
  if (!accepted) co_return refusal_reply(std::move(accepted.error()));
  co_return accepted_reply("restarting", *accepted);
}

}  // namespace corvalith::server
