/*
 * Runs each save on a detached thread that owns the snapshot, the path and a share of the status.
 * The thread reports its outcome through that status, whose fields are read and written under one
 * mutex and handed out as copies. Failing to start the thread is returned to the caller directly
 * and leaves the status untouched.
 */
#include "studio/services/replay_save.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/encode/recording/replay_save.hpp"
#include "ziroraraz/engine_error.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
}  // namespace

std::optional<std::filesystem::path> ReplaySaveStatus::saved() const {
  std::lock_guard guard(lock_);
  return last_saved_;
}

std::optional<std::string> ReplaySaveStatus::error() const {
  std::lock_guard guard(lock_);
  return last_error_;
}

void ReplaySaveStatus::set_saved(std::filesystem::path file) {
  std::lock_guard guard(lock_);
  last_saved_ = std::move(file);
}

void ReplaySaveStatus::set_error(std::string error) {
  std::lock_guard guard(lock_);
  last_error_ = std::move(error);
}

void run_replay_save(ziroraraz::ReplaySnapshot snapshot, std::filesystem::path file,
                     std::shared_ptr<ReplaySaveStatus> status) {
  auto written = ziroraraz::save_replay_file(std::move(snapshot), file.string());
  if (!written) {
    status->set_error(ziroraraz::to_text(written.error()));
    return;
  }
  // Logged before the path is moved into the status, as its value can't be relied on after that.
  base::log_info(kTarget, "a replay was saved file={}", file.string());
  status->set_saved(std::move(file));
}

std::expected<void, std::string> start_replay_save(ziroraraz::ReplaySnapshot snapshot, std::filesystem::path file,
                                                   std::shared_ptr<ReplaySaveStatus> status) {
  try {
    // The lambda is mutable so that its captures can be moved on into the save. Sharing the status
    // keeps it alive for the detached thread even when the caller has let go of it.
    std::thread([snapshot = std::move(snapshot), file = std::move(file), status = std::move(status)]() mutable {
      async::name_current_thread("corvalith-replay-save");
      run_replay_save(std::move(snapshot), std::move(file), std::move(status));
    }).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("The replay couldn't be saved: ") + e.what());
  }
  return {};
}

}  // namespace corvalith::studio
