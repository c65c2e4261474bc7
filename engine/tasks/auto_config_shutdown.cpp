/*
 * Puts the earlier encoder settings back when the engine quits with a configuration that was
 * applied but not confirmed. The snapshot comes from the record or, failing that, from the journal
 * on disk. It goes first to the running Studio, through a coroutine on a thread that is joined,
 * and then into the profile's file. A Studio that is absent or refuses doesn't stop the file from
 * being written.
 */
#include "engine/tasks/auto_config_shutdown.hpp"

#include <chrono>
#include <optional>

#include "base/async/runtime.hpp"
#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "engine/addresses.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/profile_output_restore.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_queue.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {
namespace {

// Lets the Studio finish what the quit asked of it before it is asked again.
constexpr std::chrono::milliseconds kSettleWait{250};

}  // namespace

async::Task<void> restore_auto_config_on_shutdown(std::shared_ptr<studio::StudioHost> host,
                                                  studio::OutputSnapshot snapshot) {
  co_await async::sleep_for(kSettleWait);
  auto asking = host->settings();
  auto current = co_await std::move(asking);
  if (!current) co_return;
  studio::StudioSettings settings = std::move(*current);
  copy_output_settings(snapshot, settings);
  // A merge outside the limits leaves the Studio as it is. The caller isn't told and still writes
  // the profile file.
  if (!studio::video_settings_limits(settings)) co_return;
  auto applying = host->apply_settings(std::move(settings));
  (void)co_await std::move(applying);
}

void finish_auto_config_at_shutdown(Engine& engine) {
  auto from_record = engine.studio().auto_config().update([](AutoConfigRecord& r) -> std::optional<studio::OutputSnapshot> {
    const auto* p = pending_of(r);
    if (p == nullptr || p->confirmed) return std::nullopt;
    // Copied out before the record is rolled back, because that step changes the state `p` points
    // into.
    auto snapshot = take_output_snapshot(p->previous);
    (void)roll_back_at_shutdown(r);
    return snapshot;
  });
  const auto data = engine.addresses().data_folder();
  const auto journal = data ? std::optional(*data / studio::kAutoConfigPendingFile) : std::nullopt;
  std::optional<studio::OutputSnapshot> snapshot = std::move(from_record);
  // The journal is read only when the record gave nothing, so a live record wins over an older
  // file.
  if (!snapshot && journal) {
    if (auto read = studio::read_pending_apply_file(*journal)) snapshot = std::move(read->snapshot);
  }
  if (!snapshot) return;
  if (auto host = studio_host_or_unavailable(engine)) {
    const auto executor = engine.executor();
    // The host is moved into the thread but the snapshot is copied, as the file write below still
    // needs it. The join makes the shut-down wait for the Studio's answer before it goes on.
    auto restoring = async::start_thread(std::string(kAutoConfigShutdownThread),
                                         [executor, held = std::move(*host), s = *snapshot]() mutable {
                                           (void)async::block_on(executor, restore_auto_config_on_shutdown(
                                                                               std::move(held), std::move(s)));
                                         });
    restoring.join();
  }
  // The journal path exists exactly when the data folder does, so past this line it can be
  // dereferenced.
  if (!data) return;
  if (auto written = restore_profile_output_settings(*data, *snapshot); !written) {
    base::log_warn("couldn't restore unconfirmed auto-config settings to profile file on shutdown error={}",
                   written.error().message());
    return;
  }
  store::wait_for_queued_save(*journal);
  store::remove_file_and_bak(*journal);
}

}  // namespace corvalith::engine
