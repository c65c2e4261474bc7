/*
 * Opens the Studio on a scene collection, replaces the collection while it runs, closes it, and
 * waits for its outputs to stop. The library on disk gives the names and paths, the collection
 * file becomes a Stage, and a filled state.stage is what counts as an open Studio.
 * switch_collection and reload_collection share switch_procedure, which loads the new Stage before
 * it touches the old one. The state is changed without a lock, so those functions belong on one
 * thread; drain_studio_outputs takes only the stop actions and may block elsewhere. On closing,
 * the outputs are taken first and close_studio follows.
 */
#include "studio/host/changes/collection_tasks.hpp"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "studio/host/changes/captions_task.hpp"
#include "studio/host/windows/projector_tasks.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/lifecycle/studio_saves.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/lifecycle/undo_history.hpp"
#include "studio/own_engine/own_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// The state's own path comes first, because the library may already name the next collection.
// During a switch from "untitled" to "second" the library says "second", but the open Stage must
// still be saved to the file of "untitled".
std::filesystem::path current_collection_path(const StudioState& state, const std::filesystem::path& data) {
  if (state.collection_path) return *state.collection_path;
  return collection_file_of(data, read_studio_library(data));
}

}  // namespace

std::string collection_name_of(const store::Library& library) {
  if (const auto* e = store::find_entry(library.collections, library.collections.current)) return e->name;
  return library.collections.current;
}

std::string profile_name_of(const store::Library& library) {
  if (const auto* e = store::find_entry(library.profiles, library.profiles.current)) return e->name;
  return library.profiles.current;
}

std::expected<StudioStatus, std::string> open_studio(StudioState& state, const StudioContext& context,
                                                     const OpenRequest& request) {
  // Already open: the request is ignored, and the previous session's note stays in its slot.
  if (state.stage) return studio_status(state);
  const auto& data = context.data_folder;
  const auto library = read_studio_library(data);
  state.collection_name = collection_name_of(library);
  state.collection_path = collection_file_of(data, library);
  state.profile_name = profile_name_of(library);
  state.profile_path = profile_file_of(data, library);
  const auto canvas = canvas_of(studio_settings(state, data));
  state.engine_label = std::string(kStudioName);

  // Kept local until loading has succeeded, so a failed load leaves state.stage empty and the
  // Studio closed.
  std::unique_ptr<Stage> stage;
  if (request.load) {
    state.fresh_collection = false;
    auto loaded = load_collection_with_recovery(context, canvas, *state.collection_path);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    stage = std::move(*loaded);
  } else {
    state.fresh_collection = true;
    stage = std::make_unique<Stage>(new_collection_document(), canvas, context.services);
  }
  stage->services.engine = engine_rates_of(studio_settings(state, data));
  // A loaded or recovered collection goes back to its file at once, in the form the
  // Studio writes; a blank canvas never does.
  save_studio_files(state.fresh_collection, *stage, *state.collection_path);
  state.stage = std::move(stage);
  // Views the page placed before the Studio opened come now.
  rebuild_views(state, context.view_windows);
  // A saved list that can't be read counts as an empty one, and a projector that doesn't open is
  // only logged: neither stops the Studio from opening. Inside the loop `request` is the
  // projector's, not the function's own.
  if (studio_settings(state, data).projector_restore) {
    for (const auto& request : read_saved_projectors(data).value_or(std::vector<ProjectorReq>{})) {
      if (auto opened = open_projector_now(state, context, request); !opened) {
        base::log_warn(kTarget, "a saved projector didn't open error={} what={}", opened.error(), request.what);
      }
    }
  }
  write_studio_activity(data, studio_activity(state));

  auto status = studio_status(state);
  // Taken only at the end of a successful open, so a failed load doesn't use up the note.
  if (request.previous_session != nullptr) status.previous_session = request.previous_session->take();
  return status;
}

namespace {

// Replaces the open collection by the one in `new_path`; the old one is saved to
// `old_path` first. Nothing changes when outputs run or the new one doesn't load.
std::expected<void, std::string> switch_procedure(StudioState& state, const StudioContext& context,
                                                  const std::filesystem::path& old_path,
                                                  const std::filesystem::path& new_path, const std::string& new_name) {
  if (any_output_busy(state)) return std::unexpected(std::string(texts::kStopOutputsBeforeSwitch));
  // Loaded beside the running Stage, with the same canvas and, below, the same engine settings,
  // instead of reading them again.
  auto loaded = load_collection_with_recovery(context, state.stage->canvas, new_path);
  if (!loaded) return std::unexpected(texts::collection_did_not_load(loaded.error()));
  (*loaded)->services.engine = state.stage->services.engine;

  // From here on no error is returned: what fails below is logged and the switch stands.
  reap_finished_outputs(state);
  state.ndi_output.reset();
  state.virtual_camera.reset();
  // The guests' sources belong to the old collection: their calls end with it.
  auto guests = std::exchange(state.guest_links, {});
  // The history and the selections refer to the old document and would mean nothing in the new
  // one.
  clear_undo_history(state.history);
  state.preview_selection.reset();
  state.frames_scene.reset();
  state.selection_guides = false;
  // Held keys end here, and the push keys are let go before the old collection is
  // saved, so none is kept pressed.
  const auto held = take_held_shortcuts(context.shortcuts);
  // Stays at the highest value instead of wrapping round to 0, where a number handed out long ago
  // could match again.
  if (state.follow_generation != UINT64_MAX) ++state.follow_generation;

  // The projectors show the old engine: they close with it and open again on the new one.
  const auto projectors = take_projectors(state);
  // The views draw from the old engine: they close with it and come back on the new one.
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) drop_view(state, kind);
  // state.stage is empty from here until the new Stage moves in.
  auto old_stage = std::move(state.stage);
  release_held_push_keys(*old_stage, held);
  // Must run before fresh_collection is cleared below: while the flag is true the blank canvas
  // isn't written over the file in `old_path`.
  save_studio_files(state.fresh_collection, *old_stage, old_path);
  // Gone before ensure_engine_running is called on the new Stage.
  old_stage.reset();  // shuts its engine down

  state.fresh_collection = false;
  // After an install both paths can be the same file. The new document was read before the old one
  // was saved and is itself saved last, so the file ends up with the new contents.
  save_studio_files(false, **loaded, new_path);
  state.stage = std::move(*loaded);
  state.collection_path = new_path;
  state.collection_name = new_name;

  // There is no old Stage left to go back to, so the new collection stays open without its engine.
  if (auto engine = ensure_engine_running(*state.stage); !engine) {
    base::log_warn(kTarget, "the engine couldn't open after switching scene collections error={}",
                   to_text(engine.error()));
  }
  rebuild_views(state, context.view_windows);
  for (const auto& request : projectors) {
    if (auto opened = open_projector_now(state, context, request); !opened) {
      base::log_warn(kTarget, "a projector didn't reopen error={}", opened.error());
    }
  }
  // After the loop, since take_projectors had emptied the state's list and only now are the
  // reopened ones back in it.
  save_projectors(state, context.data_folder);
  // Ended from the local copy; the state's own links have been empty since before the new
  // collection came in.
  end_guest_calls_apart(std::move(guests));
  return {};
}

}  // namespace

std::expected<StudioStatus, std::string> switch_collection(StudioState& state, const StudioContext& context) {
  const auto& data = context.data_folder;
  const auto old_path = current_collection_path(state, data);
  const auto library = read_studio_library(data);
  const auto new_path = collection_file_of(data, library);
  // With no Studio open there is nothing to replace; the next open reads the library again.
  if (!state.stage) return studio_status(state);
  CORVALITH_CHECK_OR_RETURN(switch_procedure(state, context, old_path, new_path, collection_name_of(library)));
  write_studio_activity(data, studio_activity(state));
  return studio_status(state);
}

// Different names give false even with the flag. With equal names the flag or a closed Studio is
// enough. Otherwise the open document must have come from that collection's file: a blank canvas
// under the name "Show" gives false for "Show", a loaded "Show" gives true.
bool collection_check(const StudioState& state, std::string_view first, std::string_view second, bool flag) {
  if (first != second) return false;
  if (flag || !state.stage) return true;
  return !state.fresh_collection && state.collection_name && *state.collection_name == second;
}

// Differs from switch_collection in that the caller gives the new path and name: the library isn't
// read and no activity is written.
std::expected<void, std::string> reload_collection(StudioState& state, const StudioContext& context,
                                                   const std::filesystem::path& fallback_old_path,
                                                   const std::filesystem::path& new_path,
                                                   const std::string& new_name) {
  const auto old_path = state.collection_path.value_or(fallback_old_path);
  if (!state.stage) {
    state.collection_path = new_path;
    state.collection_name = new_name;
    return {};
  }
  return switch_procedure(state, context, old_path, new_path, new_name);
}

std::vector<StopAction> close_studio_outputs(StudioState& state) { return take_studio_outputs(state); }

// Also runs when no Studio is open, since close_studio calls it before looking at the stage.
// switch_procedure doesn't use it: it needs the list of projectors to open them again, and it
// leaves captions alone.
void release_studio_views(StudioState& state) {
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) drop_view(state, kind);
  (void)take_projectors(state);
  clear_undo_history(state.history);
  stop_captions(state);
}

StudioStatus close_studio(StudioState& state, const StudioContext& context, bool keep_session_marker) {
  // Worked out first, because the path is cleared from the state further down.
  const auto path = current_collection_path(state, context.data_folder);
  // Before the stage: nothing that draws outlives its engine.
  release_studio_views(state);
  if (state.stage) {
    // Moved out so that the state already reads as closed; the Stage and its engine go at the end
    // of this block, after the save.
    auto stage = std::move(state.stage);
    save_studio_files(state.fresh_collection, *stage, path);
  }
  // Only after the save, which needs the flag to spare the file from a blank canvas.
  state.fresh_collection = false;
  state.collection_name.reset();
  state.collection_path.reset();
  state.profile_name.reset();
  state.profile_path.reset();
  if (!keep_session_marker) write_studio_activity(context.data_folder, std::nullopt);
  return studio_status(state);
}

namespace {

// Each drain thread holds one sender and sends once its action has ended; a thread
// whose action ended abnormally only lets its sender go.
struct DoneChannel {
  std::mutex mutex;
  std::condition_variable changed;
  // Both counts are guarded by `mutex`. No senders left with too few received means that no
  // further report can come.
  std::size_t received = 0;
  std::size_t senders = 0;
};

class DoneSender {
 public:
  // Counted where the sender is made, on the waiting thread, so the wait can't find zero senders
  // just because a thread hasn't begun yet.
  explicit DoneSender(std::shared_ptr<DoneChannel> channel) : channel_(std::move(channel)) {
    const std::lock_guard lock(channel_->mutex);
    ++channel_->senders;
  }
  // The moved-from sender loses its channel and so doesn't count down when destroyed: one count
  // per job, however often the job is moved.
  DoneSender(DoneSender&& other) noexcept : channel_(std::exchange(other.channel_, nullptr)) {}
  DoneSender(const DoneSender&) = delete;
  DoneSender& operator=(const DoneSender&) = delete;
  DoneSender& operator=(DoneSender&&) = delete;
  // The lock is released before channel_ lets go of its share, so the mutex outlives it. That
  // share also keeps the channel alive for a thread that ends after the wait has given up.
  ~DoneSender() {
    if (!channel_) return;
    const std::lock_guard lock(channel_->mutex);
    --channel_->senders;
    channel_->changed.notify_all();
  }
  // Not for a sender that has been moved from: its channel is null.
  void send() {
    const std::lock_guard lock(channel_->mutex);
    ++channel_->received;
    channel_->changed.notify_all();
  }

 private:
  std::shared_ptr<DoneChannel> channel_;
};

void log_past_deadline(std::size_t finished, std::size_t total, std::chrono::milliseconds deadline) {
  base::log_warn(kTarget, "Studio outputs exceeded shutdown drain deadline finished={} total={} timeout_ms={}",
                 finished, total, deadline.count());
}

}  // namespace

bool drain_studio_outputs(std::vector<StopAction> actions, std::chrono::milliseconds deadline) {
  if (actions.empty()) return true;
  auto channel = std::make_shared<DoneChannel>();
  bool result = true;
  std::size_t started = 0;
  for (auto& action : actions) {
    DoneSender sender(channel);
    // Mutable because running the action and sending both change what the lambda holds. The sender
    // lives in the job, so it goes when the job does, however the job ends.
    auto job = [action = std::move(action), sender = std::move(sender)]() mutable {
      async::name_current_thread("corvalith-drain");
      // An exception that left a thread's function would end the whole process.
      try {
        action();
      } catch (...) {
        return;  // no report: the wait learns of it when the channel closes
      }
      sender.send();
    };
    try {
      // std::thread throws when it can't start. Then `started` isn't raised, so the wait doesn't
      // expect a report that can't come, and the answer is still false.
      std::thread(std::move(job)).detach();
      ++started;
    } catch (const std::system_error& e) {
      // The job, never run, lets its output go without waiting for it.
      base::log_warn(kTarget, "failed to spawn Studio output drain thread err={}", e.what());
      result = false;
    }
  }
  // One point in time for all the waits together; it starts once the threads have been launched.
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::unique_lock lock(channel->mutex);
  // Each pass needs one more report than the last, and passes straight through those already in.
  // With three threads, two reports and one action that threw, passes 0 and 1 succeed; pass 2
  // finds received at 2 and no senders, and returns false without sitting out the deadline.
  for (std::size_t seen = 0; seen < started; ++seen) {
    // Checked before the count, so a deadline of 0 gives false as soon as one thread was started.
    if (std::chrono::steady_clock::now() >= until) {
      log_past_deadline(channel->received, started, deadline);
      return false;
    }
    const bool woke =
        channel->changed.wait_until(lock, until, [&] { return channel->received > seen || channel->senders == 0; });
    if (!woke) {
      log_past_deadline(channel->received, started, deadline);
      return false;
    }
    if (channel->received <= seen) return false;  // every sender gone, some without a report
  }
  return result;
}

}  // namespace corvalith::studio
