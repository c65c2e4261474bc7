/*
 * Undoes an automatic encoder configuration that nobody kept, using the pending file on disk and
 * the engine's startup-rollback slot to carry the earlier settings. The start reads the file,
 * writes its snapshot into the profile's saved settings and fills the slot. A later async step
 * takes the encoder lock, merges the slot's snapshot into the running Studio's settings and then
 * empties the slot. Discarding clears slot, file and record together, while cancelling ends the
 * record only if the output settings now differ from the applied ones.
 */
#include "engine/tasks/auto_config_rollback.hpp"

#include <cstdint>
#include <memory>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/log.hpp"
#include "engine/addresses.hpp"
#include "engine/bus/notice.hpp"
#include "engine/golive/studio_video_profile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/profile_output_restore.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"
#include "store/durable/save_queue.hpp"
#include "store/durable/save_worker.hpp"
#include "studio/host/studio_locks.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {
namespace {

constexpr base::LogTarget kLog{"corvalith_engine::studio::encoder_bench"};

std::optional<std::filesystem::path> pending_path(const Engine& engine) {
  auto data = engine.addresses().data_folder();
  if (!data) return std::nullopt;
  return *data / studio::kAutoConfigPendingFile;
}

// Waits for a queued save of the file first, because a save that ran after the removal would bring
// the file back. The wait blocks, so the coroutine below calls this through spawn_blocking.
void remove_pending_file(const Engine& engine) {
  const auto path = pending_path(engine);
  if (!path) return;
  store::wait_for_queued_save(*path);
  store::remove_file_and_bak(*path);
}

// Stops at the largest value instead of wrapping to 0: 4 becomes 5, and UINT64_MAX stays as it is.
std::uint64_t bump(std::uint64_t g) { return g == UINT64_MAX ? g : g + 1; }

// Ends an unconfirmed configuration without touching the Studio: its view, or
// none when there was no such configuration (or it differs from nothing).
template <class Ends>
std::optional<studio::AutoConfigView> end_unconfirmed(Engine& engine, Ends ends) {
  std::optional<studio::AutoConfigView> view;
  engine.studio().auto_config().update([&](AutoConfigRecord& r) {
    auto* p = pending_of(r);
    // A record without a pending configuration, such as one with a running benchmark, and a
    // configuration already confirmed are left alone, with their generation unchanged.
    if (p == nullptr || p->confirmed || !ends(*p)) return;
    r.generation = bump(r.generation);
    r.state = std::monostate{};
    // Taken after the reset, so the view shows the record as it is once the configuration has
    // ended.
    view = auto_config_view_of(r, std::chrono::steady_clock::now());
  });
  return view;
}

}  // namespace

std::optional<studio::PendingApply> read_pending_auto_config(const std::filesystem::path& path) {
  if (auto pending = store::read_json_document<studio::PendingApply>(path, studio::pending_apply_is_valid)) {
    return pending;
  }
  // A file about to be written or removed is not replaced by its older copy.
  const auto key = store::save_path_key(path);
  for (const auto& queued : store::queued_save_paths()) {
    if (store::save_path_key(queued) == key) return std::nullopt;
  }
  auto pending = store::read_json_document<studio::PendingApply>(store::bak_path(path), studio::pending_apply_is_valid);
  // Noted only once the copy has been read and found valid, so a missing or damaged copy leaves no
  // fallback note.
  if (pending) store::detail::note_bak_fallback(path);
  return pending;
}

void restore_unconfirmed_auto_config(Engine& engine) {
  const auto data = engine.addresses().data_folder();
  if (!data) return;
  const auto path = *data / studio::kAutoConfigPendingFile;
  auto pending = read_pending_auto_config(path);
  if (!pending) return;
  // The pending file goes only after the profile was written. On failure it stays, so the next
  // start can try again.
  if (auto written = restore_profile_output_settings(*data, pending->snapshot); written) {
    store::wait_for_queued_save(path);
    store::remove_file_and_bak(path);
  } else {
    base::log_warn(kLog, "failed to restore unconfirmed auto-config settings to profile file on startup error={}",
                   written.error().message());
  }
  // Filled whether or not the profile could be written, since the Studio still has to get the
  // settings when it attaches.
  engine.studio().pending_startup_rollback().set(std::move(pending));
}

async::Task<void> apply_pending_auto_config_rollback(EngineRef engine) {
  Engine& e = *engine;
  auto& slot = e.studio().pending_startup_rollback();
  if (!slot.get()) co_return;
  studio::LockChain locks(e.studio_locks());
  co_await locks.take(studio::StudioLock::Encoder);
  // Read again because the wait for the lock may be long: a profile switch that held it can have
  // emptied the slot. This value also outlives the emptying below and supplies the notice's label.
  const auto pending = slot.get();
  if (!pending) co_return;
  auto host = studio_host_or_unavailable(e);
  if (!host) co_return;
  // Holds the host across the awaits, even if another one takes its place meanwhile.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->settings();
  auto current = co_await std::move(asking);
  if (!current) co_return;
  studio::StudioSettings settings = std::move(*current);
  // Only the output settings come from the snapshot; the rest, such as the keyframe interval,
  // stays as the Studio reports it.
  copy_output_settings(pending->snapshot, settings);
  if (auto ok = studio::video_settings_limits(settings); !ok) {
    base::log_warn(kLog, "pending startup auto-config snapshot failed validation; discarding error={}",
                   studio::to_text(ok.error()));
    // Settings outside the limits are given up, slot and file both. The other early exits leave
    // the slot filled for another attempt.
    slot.set(std::nullopt);
    auto removing = async::spawn_blocking([&e] { remove_pending_file(e); });
    (void)co_await std::move(removing);
    co_return;
  }
  auto applying = held->apply_settings(std::move(settings));
  if (auto applied = co_await std::move(applying); !applied) {
    base::log_warn(kLog, "failed to apply startup auto-config rollback to StudioHost error={}", applied.error());
    co_return;
  }
  slot.set(std::nullopt);
  auto removing = async::spawn_blocking([&e] { remove_pending_file(e); });
  (void)co_await std::move(removing);
  auto reading = held->settings();
  // Read back because the settings sent were moved away. If this read fails only the stored video
  // profile is skipped; the status and the notice still go out.
  if (auto now = co_await std::move(reading); now) {
    store_studio_video_profile(e.golive(), *now);
  }
  publish_golive_status(e);
  publish_notice(e, Notice{"Previous encoder settings restored", "auto_config_rollback",
                           "Restored your previous encoder settings because " + pending->applied_label +
                               " wasn't kept before Corvalith closed.",
                           std::nullopt, NoticeLevel::Warn});
}

void discard_pending_auto_config(Engine& engine) {
  engine.studio().pending_startup_rollback().set(std::nullopt);
  remove_pending_file(engine);
  const auto view = end_unconfirmed(engine, [](const PendingAutoConfig&) { return true; });
  if (!view) return;
  // The end of the configuration may have raced a save of its file.
  remove_pending_file(engine);
  autoconfig_progress_json(engine, *view);
}

void cancel_pending_auto_config(Engine& engine, const studio::StudioSettings& now) {
  const auto mine = take_output_snapshot(now);
  // Compares output settings only, so a hand change of the keyframe interval alone keeps the
  // configuration pending.
  const auto view =
      end_unconfirmed(engine, [&](const PendingAutoConfig& p) { return mine != output_snapshot_of(p.applied); });
  if (!view) return;
  remove_pending_file(engine);
  autoconfig_progress_json(engine, *view);
}

}  // namespace corvalith::engine
