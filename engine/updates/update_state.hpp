// The engine's update state: what the last check found, where an install
// stands, and the three wake-ups the page's update requests raise (check,
// install, restart). The desktop's update tasks change it through the
// operations below; every change is published as an "update" frame so the
// page always sees the whole status.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/async/notify.hpp"
#include "base/async/watch.hpp"
#include "base/json/declare.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

enum class UpdatePhase : std::uint8_t { Idle, Downloading, Installing, Ready, Failed };
CORVALITH_JSON_ENUM(UpdatePhase);

// What runs that an update must not cut short.
enum class OutputActivity : std::uint8_t { Nothing, Live, Recording, ReplayBuffer };

struct UpdateErrorBody {
  std::string code;
  std::string message;
  std::string hint;
  bool operator==(const UpdateErrorBody&) const = default;
};
CORVALITH_JSON_RECORD(UpdateErrorBody);

struct AvailableUpdate {
  std::string latest;
  std::optional<std::string> notes_url;  // none without a release page
  std::optional<std::string> notes;
  std::optional<std::string> published_at;
  bool operator==(const AvailableUpdate&) const = default;
};

struct UpdateState {
  bool can_install = false;
  bool store = false;
  bool checking = false;
  std::optional<std::int64_t> checked_at;
  std::optional<AvailableUpdate> offer;
  std::optional<UpdateErrorBody> check_error;
  UpdatePhase phase = UpdatePhase::Idle;
  std::optional<std::string> version;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<UpdateErrorBody> failure;
  bool restarting = false;
  std::uint64_t revision = 0;
};

// The page's view of it.
struct UpdateInstallStatus {
  UpdatePhase phase = UpdatePhase::Idle;
  std::optional<std::string> version;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<UpdateErrorBody> error;
};
CORVALITH_JSON_RECORD(UpdateInstallStatus);

struct UpdateStatus {
  std::string current;
  std::optional<std::string> latest;
  std::string channel = "stable";
  bool blocked_while_live = false;
  std::optional<std::string> notes_url;
  std::optional<std::string> notes;
  std::optional<std::string> published_at;
  bool can_install = false;
  bool store = false;
  bool checking = false;
  std::optional<std::int64_t> checked_at;
  std::optional<UpdateErrorBody> error;
  UpdateInstallStatus install;
};
CORVALITH_JSON_RECORD(UpdateStatus);

class Updates {
 public:
  // `f` changes the state in place under the update lock; it must not wait.
  template <class F>
  auto update(F&& f) {
    std::lock_guard lock(mutex_);
    return f(state_);
  }
  [[nodiscard]] UpdateState state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

  // Where the user can download the program by hand; set by the desktop.
  void set_download_page(std::string page);
  [[nodiscard]] std::string download_page() const;
  // Counts finished checks: a route that asked for one waits on it.
  [[nodiscard]] async::WatchReceiver<std::uint64_t> finished_checks() const { return checks_.second; }
  void note_finished_check(std::uint64_t revision) { checks_.first.send(revision); }

  // The Studio tells what runs; without one nothing does.
  void set_output_activity(std::function<OutputActivity()> activity);
  [[nodiscard]] OutputActivity studio_activity() const;

  async::Notify check_requested;
  async::Notify install_requested;
  async::Notify restart_requested;

 private:
  mutable std::mutex mutex_;
  UpdateState state_;
  std::function<OutputActivity()> activity_;
  std::string download_page_;
  std::pair<async::WatchSender<std::uint64_t>, async::WatchReceiver<std::uint64_t>> checks_ =
      async::watch<std::uint64_t>(0);
};

// What runs, as far as updates care: nothing while never_update_while_live is off.
[[nodiscard]] OutputActivity studio_output_activity(const Engine& engine);

// Whether the engine's live record shows a live stream.
[[nodiscard]] bool live_session_snapshot(const Engine& engine);

[[nodiscard]] UpdateStatus read_update_status(const Engine& engine);
// Refuses a Studio output start while the program restarts to finish an update.
[[nodiscard]] EngineResult<void> refuse_while_updating(const Engine& engine);
void publish_update_status(const Engine& engine);

using UpdateCheckResult = std::expected<std::optional<AvailableUpdate>, UpdateErrorBody>;
// Keeps the offer while an update is ready, so a later check never replaces what is staged.
void record_update_check(Engine& engine, UpdateCheckResult result);
void mark_update_checking(Engine& engine);
void set_update_progress(Engine& engine, std::string version, std::uint64_t downloaded,
                         std::optional<std::uint64_t> total);
void set_update_installing(Engine& engine, std::string version);
void mark_update_ready(Engine& engine, std::string version);
void record_update_failure(Engine& engine, UpdateErrorBody failure);

// The refusal of an install or restart request, with its kind (a conflict but
// for "no_update").
struct UpdateRefusal {
  ErrorKind kind = ErrorKind::Conflict;
  UpdateErrorBody body;
};
[[nodiscard]] std::optional<UpdateRefusal> check_update_install_allowed(const UpdateStatus& status,
                                                                        OutputActivity activity,
                                                                        std::string_view download_page);
// "no_updater" or "store_updates" when this copy can't update itself.
[[nodiscard]] std::optional<UpdateRefusal> check_can_install(const Engine& engine);
// Accepted: the restarting flag is set, the restart worker woken, and the
// staged version returned.
[[nodiscard]] std::expected<std::string, UpdateRefusal> request_update_restart(Engine& engine);

}  // namespace corvalith::engine
