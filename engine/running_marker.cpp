/*
 * Detects an unclean exit by files that should be gone after a proper quit. MarkerRecord::start
 * looks for leftovers, writes this run's marker and works out the Safe Mode state; clear takes the
 * marker away at quit and does nothing unless start has run. The state is kept under the record's
 * mutex and handed out as copies. safe_mode_active is a separate flag that start can switch on and
 * nothing here switches off.
 */
#include "engine/running_marker.hpp"

#include <unistd.h>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "base/version.hpp"
#include "engine/engine.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::engine {

std::atomic<bool> safe_mode_active{false};

CORVALITH_JSON_RECORD_FORM(RunningMarker, "RunningMarker", json::field("pid", &RunningMarker::pid),
                           json::field("started_at_ms", &RunningMarker::started_at_ms),
                           json::field("version", &RunningMarker::version));

CORVALITH_JSON_RECORD_FORM(SafeModeState, "SafeModeState", json::field("unclean_exit", &SafeModeState::unclean_exit),
                           json::field("active", &SafeModeState::active),
                           json::field("offer", &SafeModeState::offer),
                           json::field("collection_pending", &SafeModeState::collection_pending),
                           json::field("plugins_disabled", &SafeModeState::plugins_disabled),
                           json::field("vsts_disabled", &SafeModeState::vsts_disabled),
                           json::field("auto_start_disabled", &SafeModeState::auto_start_disabled),
                           json::field("reason", &SafeModeState::reason, json::kSkipNone));

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::marker"};

bool file_present(const std::filesystem::path& p) {
  std::error_code ec;
  // The error-code form doesn't throw on a failed lookup; such a path counts as absent.
  return std::filesystem::exists(p, ec);
}

}  // namespace

bool check_running_marker(const std::filesystem::path& folder) {
  const auto marker = folder / kRunningMarkerFile;
  // Either marker is enough to call the last exit unclean, and a backup counts even when its main
  // file is gone.
  const auto session = folder / "studio" / kSessionMarkerFile;
  return file_present(marker) || file_present(store::bak_path(marker)) || file_present(session) ||
         file_present(store::bak_path(session));
}

void MarkerRecord::start(const std::filesystem::path& folder, bool safe_mode_switch) {
  const std::int64_t now = base::now_unix_ms();
  const auto marker = folder / kRunningMarkerFile;
  // Has to come before this run's marker is saved, or every start would find its own file and look
  // like a crash.
  const bool found = check_running_marker(folder);

  std::optional<RunningMarker> previous;
  // Read before the save below replaces it. It can stay empty although `found` is true, for
  // instance when only the session marker was left.
  if (found) previous = store::read_json_with_fallback<RunningMarker>(marker);

  RunningMarker mine{static_cast<std::uint32_t>(::getpid()), now, std::string(base::version())};
  if (auto saved = store::save_file_with_bak(marker, json::to_text(mine)); !saved) {
    base::log_warn(kLog, "couldn't write running marker error={}", saved.error().message());
  }

  SafeModeState state;
  // The switch wins over a leftover marker. With both, Safe Mode is active and the unclean exit is
  // noted, but `offer` isn't raised; a leftover alone sets all three.
  if (safe_mode_switch) {
    state.active = true;
    state.unclean_exit = found;
    state.reason = std::string(kSafeModeSwitchReason);
  } else if (found) {
    state.active = state.offer = state.unclean_exit = true;
    state.reason = std::string(kUncleanExitReason);
  }
  // All four follow `active`, so a normal start holds nothing back. Of these only
  // collection_pending is lowered later, by settle_collection.
  state.collection_pending = state.plugins_disabled = state.vsts_disabled = state.auto_start_disabled = state.active;
  if (state.active) safe_mode_active.store(true);

  // The file work is done by now, so readers wait only for these assignments.
  std::lock_guard lock(mutex_);
  state_ = std::move(state);
  folder_ = folder;
  previous_ = std::move(previous);
  safe_mode_switch_ = safe_mode_switch;
}

SafeModeState MarkerRecord::safe_mode() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Ends the offer and the wait for the collection only; `active` and the disabled flags stay as
// start set them.
void MarkerRecord::settle_collection() {
  std::lock_guard lock(mutex_);
  state_.offer = false;
  state_.collection_pending = false;
}

std::optional<RunningMarker> MarkerRecord::previous() const {
  std::lock_guard lock(mutex_);
  return previous_;
}

void MarkerRecord::clear(std::chrono::milliseconds limit) const {
  std::filesystem::path folder;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that the wait below, which can last the whole limit, doesn't block readers of
    // the state.
    folder = folder_;
  }
  if (folder.empty()) return;
  const auto marker = folder / kRunningMarkerFile;
  // A quit must not hang on a stuck disk; the marker then stays and the next
  // start offers Safe Mode, which is the safe side.
  if (!store::wait_for_queued_save_for(marker, limit)) {
    base::log_warn(kLog, "the running marker was still waiting to be saved; it stays file={}", marker.string());
    return;
  }
  // No queued save is left that could write the marker again after this. The backup must go too,
  // since check_running_marker would take it for an unclean exit.
  store::remove_file_and_bak(marker);
}

void start_running_marker(Engine& engine, const std::filesystem::path& folder, bool safe_mode_switch) {
  engine.marker().start(folder, safe_mode_switch);
}

SafeModeState safe_mode_snapshot(const Engine& engine) { return engine.marker().safe_mode(); }

void clear_running_marker(const Engine& engine, std::chrono::milliseconds limit) { engine.marker().clear(limit); }

}  // namespace corvalith::engine
