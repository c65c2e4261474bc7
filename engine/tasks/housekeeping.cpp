#include "engine/tasks/housekeeping.hpp"

#include <algorithm>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/speech_queue.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/transcripts/transcripts.hpp"
#include "store/tables/events/events.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

namespace {
constexpr base::LogTarget kLog{"corvalith_engine"};
}

async::Task<std::vector<std::string>> speech_keep_list(EngineRef engine) {
  // The voice previews add theirs once they exist. The alert queue's clips are
  // kept however old: a restored queue still plays its waiting alerts' speech.
  // So are those the stored queue (or a save on its way) still names, which a
  // start after a crash brings back; read under the lock, no change slips between.
  std::vector<std::string> keep = engine->chat_speech().audio_ids();
  auto locking = engine->alerts().lock();
  auto locked = co_await std::move(locking);
  for (auto& id : core::queued_speech_media(locked.queue())) keep.push_back(std::move(id));
  for (auto& id : engine->alerts().saves()->named_speech_media()) keep.push_back(std::move(id));
  co_return keep;
}

async::Task<HousekeepingPass> housekeeping_pass(EngineRef engine) {
  HousekeepingPass pass;
  const std::uint32_t days = std::max<std::uint32_t>(engine->settings().app().keep_chat_days, 1);
  auto chat_job = run_blocking(*engine, [days](store::Database& db) { return store::prune_chat_events(db, days); });
  pass.chat_removed = co_await std::move(chat_job);
  if (!pass.chat_removed) {
    base::log_warn(kLog, "couldn't prune old chat err={}", to_text(pass.chat_removed.error()));
  } else if (*pass.chat_removed > 0) {
    base::log_info(kLog, "pruned old chat removed={}", *pass.chat_removed);
  }

  auto keeping = speech_keep_list(engine);
  std::vector<std::string> keep = co_await std::move(keeping);
  const std::int64_t cutoff = base::now_unix_ms() - kSpeechClipKeepMs;
  auto speech_job = run_blocking(*engine, [cutoff, keep = std::move(keep)](store::Database& db) {
    return store::prune_speech_media(db, cutoff, keep);
  });
  pass.speech_removed = co_await std::move(speech_job);
  if (!pass.speech_removed) {
    base::log_warn(kLog, "couldn't prune old tts audio err={}", to_text(pass.speech_removed.error()));
  } else if (*pass.speech_removed > 0) {
    base::log_info(kLog, "pruned old tts audio removed={}", *pass.speech_removed);
  }

  if (auto folder = transcripts_folder(*engine)) {
    const std::int64_t now = base::now_unix_ms();
    auto transcripts_job = run_blocking([folder = *folder, now] { return prune_transcripts(folder, now); });
    auto removed = co_await std::move(transcripts_job);
    // A job that never ran is dropped without a line.
    if (removed) {
      pass.transcripts_removed = *removed;
      if (*removed > 0) base::log_info(kLog, "pruned old transcripts removed={}", *removed);
    }
  }
  co_return pass;
}

async::Task<void> run_housekeeping(EngineRef engine) {
  for (;;) {
    auto pass = housekeeping_pass(engine);
    (void)co_await std::move(pass);
    auto sleep = async::sleep_for(kHousekeepingSleep);
    co_await std::move(sleep);
  }
}

}  // namespace corvalith::engine
