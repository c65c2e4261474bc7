/*
 * Keeps the update state and turns it into what the page is shown. The functions that record a
 * check or an install step change UpdateState in one update() call, let the lock go, and then
 * publish a fresh copy of the whole status. An install moves through Downloading and Installing to
 * Ready or Failed. Requests are judged by checks that return a refusal, or nothing when allowed;
 * an accepted restart sets `restarting` under the lock and then wakes its worker.
 */
#include "engine/bus/notice.hpp"
#include "engine/updates/update_state.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/version.hpp"
#include "engine/action_error.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/engine_settings.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

CORVALITH_JSON_ENUM_FORM(UpdatePhase, "idle", "downloading", "installing", "ready", "failed");

CORVALITH_JSON_RECORD_FORM(UpdateErrorBody, "UpdateErrorBody", json::field("code", &UpdateErrorBody::code),
                           json::field("message", &UpdateErrorBody::message),
                           json::field("hint", &UpdateErrorBody::hint));

CORVALITH_JSON_RECORD_FORM(UpdateInstallStatus, "UpdateInstallStatus",
                           json::field("phase", &UpdateInstallStatus::phase),
                           json::field("version", &UpdateInstallStatus::version),
                           json::field("downloaded", &UpdateInstallStatus::downloaded),
                           json::field("total", &UpdateInstallStatus::total),
                           json::field("error", &UpdateInstallStatus::error));

CORVALITH_JSON_RECORD_FORM(UpdateStatus, "UpdateStatus", json::field("current", &UpdateStatus::current),
                           json::field("latest", &UpdateStatus::latest), json::field("channel", &UpdateStatus::channel),
                           json::field("blocked_while_live", &UpdateStatus::blocked_while_live),
                           json::field("notes_url", &UpdateStatus::notes_url),
                           json::field("notes", &UpdateStatus::notes),
                           json::field("published_at", &UpdateStatus::published_at),
                           json::field("can_install", &UpdateStatus::can_install),
                           json::field("store", &UpdateStatus::store), json::field("checking", &UpdateStatus::checking),
                           json::field("checked_at", &UpdateStatus::checked_at),
                           json::field("error", &UpdateStatus::error), json::field("install", &UpdateStatus::install));

namespace {

UpdateRefusal conflict(std::string code, std::string message, std::string hint) {
  return {ErrorKind::Conflict, {std::move(code), std::move(message), std::move(hint)}};
}

// A Store copy is sent to the Microsoft Store and its hint never uses the page. Any other copy
// gets the page in its hint, or the words "the release page" when none is set, so the sentence
// still reads whole.
UpdateRefusal cant_update_itself(bool store, std::string_view download_page) {
  if (download_page.empty()) download_page = "the release page";
  if (store) {
    return conflict("store_updates", "The Microsoft Store keeps this copy of Corvalith up to date.",
                    "To get a new version now, open the Microsoft Store, go to Downloads, and press Get updates.");
  }
  return conflict("no_updater", "This copy of Corvalith can't update itself.",
                  "Download the newest version from " + std::string(download_page) + " and install it over this one.");
}

}  // namespace

void Updates::set_download_page(std::string page) {
  std::lock_guard lock(mutex_);
  download_page_ = std::move(page);
}

std::string Updates::download_page() const {
  std::lock_guard lock(mutex_);
  return download_page_;
}

void Updates::set_output_activity(std::function<OutputActivity()> activity) {
  std::lock_guard lock(mutex_);
  activity_ = std::move(activity);
}

// The callback is copied under the lock but called after it is released. It may thus take its time
// or use Updates itself; called under the lock, a call back into state() would deadlock.
OutputActivity Updates::studio_activity() const {
  std::function<OutputActivity()> activity;
  {
    std::lock_guard lock(mutex_);
    activity = activity_;
  }
  return activity ? activity() : OutputActivity::Nothing;
}

// With the setting off the callback isn't asked at all, and since installs and restarts both get
// their activity here, neither is then refused for a running output.
OutputActivity studio_output_activity(const Engine& engine) {
  if (!engine.settings().app().never_update_while_live) return OutputActivity::Nothing;
  return engine.updates().studio_activity();
}

// Asks the settings state rather than the Studio's callback, so the answer doesn't depend on
// never_update_while_live.
bool live_session_snapshot(const Engine& engine) {
  return engine.settings().read([](const SettingsState& s) { return any_live(s); });
}

// The flag is set by an accepted request_update_restart and cleared by mark_update_ready or
// record_update_failure, so outputs can start again after a failed restart.
EngineResult<void> refuse_while_updating(const Engine& engine) {
  if (!engine.updates().state().restarting) return {};
  return std::unexpected(EngineError::action(action_error_unprocessable(
      "updating", "Corvalith is restarting to finish an update.", "Try again once Corvalith reopens.")));
}

// Works from one copy of the state, so the offer and the install fields belong to the same moment;
// the output activity is asked separately. `channel` keeps its default, and `restarting` and
// `revision` aren't passed on to the page.
UpdateStatus read_update_status(const Engine& engine) {
  const UpdateState s = engine.updates().state();
  UpdateStatus out;
  out.current = std::string(base::version());
  out.blocked_while_live = studio_output_activity(engine) != OutputActivity::Nothing;
  if (s.offer) {
    out.latest = s.offer->latest;
    out.notes_url = s.offer->notes_url;
    out.notes = s.offer->notes;
    out.published_at = s.offer->published_at;
  }
  out.can_install = s.can_install;
  out.store = s.store;
  out.checking = s.checking;
  out.checked_at = s.checked_at;
  // The two errors stay apart: the last check's goes here, while the install's goes into
  // install.error below.
  out.error = s.check_error;
  out.install = {s.phase, s.version, s.downloaded, s.total, s.failure};
  return out;
}

// Must be called outside update(), because reading the status locks the same mutex. The frame
// shows the state at the time of publishing, which may already include a later change by another
// thread.
void publish_update_status(const Engine& engine) {
  engine.bus().publish_live(build_event_frame(std::nullopt, "update", json::to_value(read_update_status(engine))));
}

// The mark stays until record_update_check clears it, which it does for a failed check as well as
// a good one.
void mark_update_checking(Engine& engine) {
  engine.updates().update([](UpdateState& s) { s.checking = true; });
  publish_update_status(engine);
}

// Records a check's outcome. The revision rises for failures too, so a request waiting for an
// answer is released by either kind.
void record_update_check(Engine& engine, UpdateCheckResult result) {
  const std::int64_t now = engine.clock().now_unix_ms();
  const std::uint64_t revision = engine.updates().update([&](UpdateState& s) {
    s.checking = false;
    s.checked_at = now;
    ++s.revision;
    if (!result) {
      // A failed check leaves the earlier offer in place, so an update found before going offline
      // can still be installed.
      s.check_error = std::move(result.error());
    } else {
      s.check_error.reset();
      // A good check without an update clears the offer, unless one is Ready. With 9.0.0 staged, a
      // check that finds 9.1.0 leaves `latest` at 9.0.0, matching what a restart would finish.
      if (s.phase != UpdatePhase::Ready) s.offer = std::move(*result);
    }
    return s.revision;
  });
  publish_update_status(engine);
  // Sent last, so a waiter that wakes on this number finds the result already in the state and its
  // frame already published.
  engine.updates().note_finished_check(revision);
}

// Sets the phase with each report, so it doesn't rely on begin_update_install having run. Clearing
// `failure` drops the error of an earlier attempt.
void set_update_progress(Engine& engine, std::string version, std::uint64_t downloaded,
                         std::optional<std::uint64_t> total) {
  engine.updates().update([&](UpdateState& s) {
    s.version = std::move(version);
    s.downloaded = downloaded;
    s.total = total;
    s.failure.reset();
    s.phase = UpdatePhase::Downloading;
  });
  publish_update_status(engine);
}

// The byte counts aren't touched, so the status goes on showing the last download figures while
// installing.
void set_update_installing(Engine& engine, std::string version) {
  engine.updates().update([&](UpdateState& s) {
    s.version = std::move(version);
    s.phase = UpdatePhase::Installing;
  });
  publish_update_status(engine);
}

void mark_update_ready(Engine& engine, std::string version) {
  // Built before the update because `version` is moved into the state below; afterwards its text
  // could no longer be relied on.
  const std::string text = "Corvalith " + version + " is ready: restart to finish the update.";
  engine.updates().update([&](UpdateState& s) {
    // A newly staged update needs its own restart request, so a flag left from an earlier one is
    // dropped.
    s.restarting = false;
    s.phase = UpdatePhase::Ready;
    s.version = std::move(version);
    s.failure.reset();
  });
  publish_update_status(engine);
  publish_notice(engine, Notice{.message = text, .key = "update", .level = NoticeLevel::Info});
}

void record_update_failure(Engine& engine, UpdateErrorBody failure) {
  // Joined before `failure` is moved away: "It failed." and "Try again." give the detail "It
  // failed. Try again."
  const std::string detail = failure.message + " " + failure.hint;
  // The offer stays and Failed isn't a phase that blocks an install, so the user can press Update
  // again without a new check.
  engine.updates().update([&](UpdateState& s) {
    s.restarting = false;
    s.phase = UpdatePhase::Failed;
    s.failure = std::move(failure);
  });
  publish_update_status(engine);
  publish_notice(engine, Notice{.message = "The update wasn't installed",
                                .key = "update",
                                .detail = detail,
                                .level = NoticeLevel::Warn});
}

// Decides from its arguments alone and takes no lock, which lets begin_update_install call it
// inside update(). The first obstacle found is the one reported, so the order of the tests decides
// what the user reads.
std::optional<UpdateRefusal> check_update_install_allowed(const UpdateStatus& status, OutputActivity activity,
                                                          std::string_view download_page) {
  if (!status.latest) {
    return UpdateRefusal{ErrorKind::NotFound,
                         {"no_update", "There's no update to install. You're on the newest version.",
                          "Corvalith checks for updates every few hours on its own, or press Check for updates."}};
  }
  if (!status.can_install) return cant_update_itself(status.store, download_page);
  const UpdatePhase phase = status.install.phase;
  if (phase == UpdatePhase::Downloading || phase == UpdatePhase::Installing) {
    return conflict("update_busy", "The update is already downloading.",
                    "Wait for it to finish; the progress is in the sidebar.");
  }
  // Tested before the activity: someone who is live with an update already staged is told about
  // the restart, not to wait with a download. Idle and Failed pass on to the activity.
  if (phase == UpdatePhase::Ready) {
    return conflict("restart_needed", "The update is already downloaded and ready.",
                    "Restart Corvalith to finish (Restart to finish in the sidebar).");
  }
  // The three running outputs share the code "live", so only the message and hint tell them apart.
  switch (activity) {
    case OutputActivity::Live:
      return conflict("live", "You're live, so the update waits until the stream ends.",
                      "Update after your stream, or turn off Never update while I'm live in Settings \u203a Updates.");
    case OutputActivity::Recording:
      return conflict("live", "You're recording, so the update waits until the recording stops.",
                      "Update after your recording finishes, or turn off Never update while I'm live in Settings "
                      "\u203a Updates.");
    case OutputActivity::ReplayBuffer:
      return conflict("live", "The replay buffer is on, so the update waits until it stops.",
                      "Turn off the replay buffer first, or turn off Never update while I'm live in Settings \u203a "
                      "Updates.");
    case OutputActivity::Nothing:
      break;
  }
  return std::nullopt;
}

std::optional<UpdateRefusal> check_can_install(const Engine& engine) {
  const UpdateState s = engine.updates().state();
  if (s.can_install) return std::nullopt;
  return cant_update_itself(s.store, engine.updates().download_page());
}

// Tests the phase before the activity, so without a staged update the answer is "not_ready"
// whatever is running. The activity is asked outside update(), since the callback runs foreign
// code and needs the mutex to be fetched.
std::expected<std::string, UpdateRefusal> request_update_restart(Engine& engine) {
  if (auto refused = check_can_install(engine)) return std::unexpected(std::move(*refused));
  const UpdateState s = engine.updates().state();
  if (s.phase != UpdatePhase::Ready) {
    return std::unexpected(conflict("not_ready", "There's no installed update waiting for a restart.",
                                    "Install the update first (Update now), then restart."));
  }
  switch (studio_output_activity(engine)) {
    case OutputActivity::Live:
      return std::unexpected(conflict("live", "You're live, so Corvalith won't restart until the stream ends.",
                                      "Restart after your stream. The update is ready and waits."));
    case OutputActivity::Recording:
      return std::unexpected(conflict("live",
                                      "You're recording, so Corvalith won't restart until the recording stops.",
                                      "Restart after your recording finishes. The update is ready and waits."));
    case OutputActivity::ReplayBuffer:
      return std::unexpected(conflict("live", "The replay buffer is on, so Corvalith won't restart until it stops.",
                                      "Turn off the replay buffer first. The update is ready and waits."));
    case OutputActivity::Nothing:
      break;
  }
  // The phase may have moved while the activity was asked.
  auto version = engine.updates().update([](UpdateState& st) -> std::optional<std::string> {
    // Testing the phase again and setting the flag happen under one lock, so the flag can't be set
    // on an update that has just failed.
    if (st.phase != UpdatePhase::Ready) return std::nullopt;
    st.restarting = true;
    // Ready without a version still counts as accepted and gives an empty string; nullopt is kept
    // for a phase that moved.
    return st.version.value_or(std::string());
  });
  if (!version) {
    return std::unexpected(conflict("not_ready", "There's no installed update waiting for a restart.",
                                    "Install the update first (Update now), then restart."));
  }
  // Raised after the flag is set, so the woken worker finds `restarting` true and output starts
  // are already being refused. No frame is sent, as the status doesn't carry the flag.
  engine.updates().restart_requested.raise();
  return *version;
}

}  // namespace corvalith::engine
