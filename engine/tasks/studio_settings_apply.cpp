/*
 * Sends settings through limit checks and on to the attached Studio, then builds the answer from
 * what the Studio reads back. Applying and reading back share one hold of the change lock; the
 * go-live profile, output info and published status follow after it is released. Errors before
 * that point return at once and skip those updates.
 */
#include "engine/tasks/studio_settings_apply.hpp"

#include <memory>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/json/json.hpp"
#include "engine/engine.hpp"
#include "engine/golive/studio_video_profile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_rollback.hpp"
#include "studio/host/studio_locks.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> apply_studio_settings(Engine& engine, studio::StudioSettings settings,
                                                             bool from_auto_config) {
  if (!from_auto_config) {
    auto settling = apply_pending_auto_config_rollback(engine.shared_from_this());
    co_await std::move(settling);
  }
  // Checked before the lock and the Studio, so settings out of range never reach either.
  if (auto ok = studio::video_settings_limits(settings); !ok) {
    co_return std::unexpected(EngineError::invalid(studio::to_text(ok.error())));
  }
  std::optional<std::string> note;
  studio::StudioSettings now;
  bool read = false;
  {
    studio::LockChain locks(engine.studio_locks());
    co_await locks.take(studio::StudioLock::StudioChange);
    auto host = studio_host_or_unavailable(engine);
    if (!host) co_return std::unexpected(std::move(host.error()));
    // This copy of the pointer keeps the same Studio for both the apply and the read-back.
    std::shared_ptr<studio::StudioHost> held = std::move(*host);
    auto applying = held->apply_settings(std::move(settings));
    auto applied = co_await std::move(applying);
    if (!applied) co_return std::unexpected(describe_studio_error(std::move(applied.error())));
    if (applied->is_string()) note = applied->get<std::string>();
    // The Studio may adjust what it was given: asked for 12000 kbps it can hold 8000, and the
    // answer must show 8000.
    auto reading = held->settings();
    auto read_back = co_await std::move(reading);
    if (read_back) {
      now = std::move(*read_back);
      read = true;
    }
  }

  store_studio_video_profile(engine.golive(), now);
  // The comparison needs the settings really held, so it is skipped when the read-back failed. The
  // job's references stay valid because this coroutine waits for it.
  if (!from_auto_config && read) {
    auto cancelling = async::spawn_blocking([&engine, &now] { cancel_pending_auto_config(engine, now); });
    (void)co_await std::move(cancelling);
  }
  (void)co_await refresh_studio_output_info(engine);
  publish_golive_status(engine);

  auto [restart, detail] = shorten_status_text(std::move(note), kRestartNotesShort);
  json::Value answer = json::Value::object();
  answer["restart"] = restart ? json::Value(std::move(*restart)) : json::Value();
  if (detail) answer["restart_detail"] = std::move(*detail);
  answer["settings"] = json::to_value(now);
  co_return answer;
}

}  // namespace corvalith::engine
