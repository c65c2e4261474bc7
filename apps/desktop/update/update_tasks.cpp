/*
 * Runs the updater as three coroutines that share the engine's update state: one polls the feed,
 * one downloads and stages a release, one installs it and restarts. Each wakes on a request flag
 * in that state, and blocking work goes to a pool, so its answer has two layers of failure: the
 * job didn't run, or it ran and failed. A release passes from the install worker to the restart
 * worker through the UpdateStagingSlot, so both must be given the same one. Failures are recorded
 * for the page and the loop goes on.
 */
#include "apps/desktop/update/update_tasks.hpp"

#include "apps/desktop/update/update_install.hpp"
#include "apps/desktop/update/update_signature.hpp"
#include "base/async/blocking.hpp"
#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};
constexpr std::chrono::seconds kCheckLimit{60};
constexpr std::chrono::seconds kInstallLimit{1800};

using CheckAnswer = std::expected<std::optional<UpdateOffer>, UpdateFailure>;

// The check runs on the blocking pool; a job that never ran counts as a failed install.
async::Task<CheckAnswer> check_feed(UpdateConfig config, std::chrono::seconds limit) {
  // Named, not temporaries of the co_await: g++ 12 destroys those twice.
  auto job = [config, limit] { return check_for_app_update(config, base::version(), limit); };
  auto spawned = async::spawn_blocking(std::move(job));
  auto answer = co_await std::move(spawned);
  if (!answer) co_return std::unexpected(install_failed_failure(config, answer.error().message));
  co_return std::move(*answer);
}

// Whichever first: the time, or the page's request.
async::Task<void> wait_or_request(async::Notify& request, std::chrono::milliseconds limit) {
  // The outcome is dropped because a timeout and a request lead to the same thing, the next check.
  auto waiting = async::with_timeout(request.wait(), limit);
  (void)co_await std::move(waiting);
}

engine::UpdateErrorBody went_live(const engine::Engine& engine) {
  // Meant for when an output is already known to run: without a live session, it must be recording
  // or the replay buffer.
  if (engine::live_session_snapshot(engine)) {
    return {"went_live", "You went live during the download, so it waits.", "Press Update now again after your stream."};
  }
  return {"went_live", "Recording or replay buffer started during the download, so it waits.",
          "Press Update now again after it stops."};
}

// Counts every chunk; the page hears of it at most once per `every`.
class ProgressPublisher {
 public:
  ProgressPublisher(engine::EngineRef engine, std::string version, std::chrono::milliseconds every)
      : engine_(std::move(engine)), version_(std::move(version)), every_(every) {}
  void chunk(std::uint64_t length, std::optional<std::uint64_t> total) {
    count_ += length;
    const auto now = std::chrono::steady_clock::now();
    // With 200 ms, chunks at 0, 50 and 210 ms publish at 0 and 210, the latter counting all three.
    // The last chunk may go unpublished, so the install worker publishes the final size itself. An
    // interval of zero publishes every chunk.
    if (published_ && now - last_ < every_) return;
    published_ = true;
    last_ = now;
    engine::set_update_progress(*engine_, version_, count_, total);
  }

 private:
  engine::EngineRef engine_;
  std::string version_;
  std::chrono::milliseconds every_;
  std::uint64_t count_ = 0;
  bool published_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

engine::UpdateErrorBody update_error_body(const UpdateFailure& failure) {
  return {failure.code, failure.message, failure.hint};
}

engine::AvailableUpdate available_update(const UpdateOffer& offer, const UpdateConfig& config) {
  engine::AvailableUpdate out;
  out.latest = offer.version;
  // A page ending in "/releases" and version 99.0.0 give a link ending in "/releases/tag/v99.0.0";
  // without a page, notes_url keeps its default.
  if (!config.download_page.empty()) out.notes_url = config.download_page + "/tag/v" + offer.version;
  out.notes = offer.notes;
  out.published_at = offer.published_at;
  return out;
}

async::Task<void> run_update_check_loop(engine::EngineRef engine, UpdateConfig config, UpdateTiming timing) {
  auto& updates = engine->updates();
  updates.update([](engine::UpdateState& s) {
    s.restarting = false;
    s.can_install = true;
  });
  engine::publish_update_status(*engine);
  auto first = wait_or_request(updates.check_requested, timing.first_check);
  co_await std::move(first);
  for (;;) {
    engine::mark_update_checking(*engine);
    auto checking = check_feed(config, kCheckLimit);
    auto checked = co_await std::move(checking);
    // Set afresh on each turn, so a failure changes only the wait that follows it.
    auto next = timing.check_every;
    if (!checked) {
      base::log_warn(kLog, "update check failed error={}", checked.error().message);
      engine::record_update_check(*engine, std::unexpected(update_error_body(checked.error())));
      next = timing.after_failure;
    } else if (*checked) {
      base::log_info(kLog, "an update is available version={}", (*checked)->version);
      engine::record_update_check(*engine, available_update(**checked, config));
    } else {
      engine::record_update_check(*engine, std::nullopt);
    }
    auto waiting = wait_or_request(updates.check_requested, next);
    co_await std::move(waiting);
  }
}

async::Task<void> run_update_install_worker(engine::EngineRef engine, UpdateConfig config,
                                            std::shared_ptr<UpdateStagingSlot> slot, UpdateTiming timing) {
  for (;;) {
    co_await engine->updates().install_requested.wait();
    // The feed is asked again so that the release fetched is the one offered now, not the one
    // shown when the page asked.
    auto checking = check_feed(config, kInstallLimit);
    auto checked = co_await std::move(checking);
    if (!checked) {
      base::log_warn(kLog, "update check before installing failed error={}", checked.error().message);
      engine::record_update_failure(*engine, update_error_body(checked.error()));
      continue;
    }
    if (!*checked) {
      engine::record_update_check(*engine, std::nullopt);
      engine::record_update_failure(
          *engine, {"gone", "That update is no longer offered.", "You're on the newest version; nothing changed."});
      continue;
    }
    UpdateOffer offer = std::move(**checked);
    auto progress = std::make_shared<ProgressPublisher>(engine, offer.version, timing.progress_every);
    // The job runs on another thread, so it holds its own copies of config and offer and a share
    // of the publisher. The inner lambda's references point at those captures, which last through
    // the download.
    auto job = [config, offer, progress] {
      return download_update(config, offer, kInstallLimit,
                             [&](std::uint64_t length, std::optional<std::uint64_t> total) {
                               progress->chunk(length, total);
                             });
    };
    auto spawned = async::spawn_blocking(std::move(job));
    auto downloaded = co_await std::move(spawned);
    if (!downloaded || !*downloaded) {
      const UpdateFailure failure =
          !downloaded ? install_failed_failure(config, downloaded.error().message) : downloaded->error();
      base::log_error(kLog, "update download failed error={}", failure.message);
      engine::record_update_failure(*engine, update_error_body(failure));
      continue;
    }
    std::vector<std::uint8_t> bytes = std::move(**downloaded);
    engine::set_update_progress(*engine, offer.version, bytes.size(), bytes.size());
    // Looked at after the download, which can take long enough for an output to start. The bytes
    // are dropped with this turn of the loop, so a later request downloads them again.
    if (engine::studio_output_activity(*engine) != engine::OutputActivity::Nothing) {
      engine::record_update_failure(*engine, went_live(*engine));
      continue;
    }
    // Copied because `offer` is moved into the slot before the last call needs the version.
    const std::string version = offer.version;
    engine::set_update_installing(*engine, version);
    slot->put(StagedUpdate{std::move(offer), std::move(bytes)});
    // Ready comes after the put, so a restart asked for on seeing it finds the release in the
    // slot.
    engine::mark_update_ready(*engine, version);
  }
}

async::Task<void> run_update_restart_worker(engine::EngineRef engine, UpdateConfig config,
                                            std::shared_ptr<UpdateStagingSlot> slot, UpdateRestart restart) {
  for (;;) {
    co_await engine->updates().restart_requested.wait();
    // Checked before take(): a restart refused during an output leaves the release staged, but the
    // request is used up and has to be raised again.
    if (engine::studio_output_activity(*engine) != engine::OutputActivity::Nothing) continue;
    // An install_dir of "apps/corvalith-1.0" gives "apps/current/corvalith". The path goes through
    // the link, so it leads to the new release once the link is switched.
    const std::filesystem::path program = restart.install_dir.parent_path() / "current" / restart.program_name;
    // With nothing staged the install is skipped and the restart goes ahead.
    if (auto staged = slot->take()) {
      auto job = [config, install_dir = restart.install_dir,
                  staged = std::move(*staged)]() -> std::expected<std::filesystem::path, UpdateFailure> {
            // Checked again: the bytes waited in memory since the download.
            auto key = read_minisign_key(config.public_key);
            if (!key || !verify_minisign(*key, staged.offer.signature, staged.bytes)) {
              return std::unexpected(bad_signature_failure(config));
            }
            // Unpacking comes before the switch, so a failed unpack returns before the link is
            // touched.
            auto release = unpack_update(staged.bytes, staged.offer.version, install_dir, config);
            if (!release) return std::unexpected(release.error());
            if (auto switched = switch_to_release(install_dir, *release, config); !switched) {
              return std::unexpected(switched.error());
            }
            return *release;
      };
      auto spawned = async::spawn_blocking(std::move(job));
      auto installed = co_await std::move(spawned);
      if (!installed || !*installed) {
        const UpdateFailure failure =
            !installed ? install_failed_failure(config, installed.error().message) : installed->error();
        base::log_error(kLog, "update install failed error={}", failure.message);
        engine::record_update_failure(*engine, update_error_body(failure));
        continue;
      }
    }
    base::log_info(kLog, "restarting to finish the update");
    restart.restart(program);
    co_return;
  }
}

}  // namespace corvalith::desktop
