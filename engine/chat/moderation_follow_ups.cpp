/*
 * Cleans up after a chatter is moderated, in the store and in the set of chatters whose speech
 * cleanup is blocked. A failed delete puts the chatter in that set, tells the page and starts a
 * background retry; a later success takes them out again. Failures are logged or retried here and
 * not returned to the caller.
 */
#include "engine/bus/notice.hpp"
#include "engine/chat/moderation_follow_ups.hpp"

#include <chrono>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/alerts/held_speech.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/chat/platform_key_set.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/audience/viewers.hpp"
#include "store/tables/speech/tts_pending.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::actions"};

// Gives the number of items deleted, or the store's error, and leaves it to the caller what to
// publish or block.
async::Task<EngineResult<std::uint64_t>> delete_held_chat_speech(Engine& engine, core::Platform platform,
                                                                  std::string user_id) {
  auto deleting = run_blocking(engine, [platform, user_id = std::move(user_id)](store::Database& db) {
    return store::delete_tts_pending_by_user(db, platform, user_id);
  });
  co_return co_await std::move(deleting);
}

// Pauses before each try, because the caller's own try has only just failed. If all three fail,
// about 750 ms of pauses later, it ends and the block stays until another cleanup for the chatter
// succeeds.
async::Task<void> retry_moderated_tts_cleanup(EngineRef engine, core::Platform platform, std::string user_id) {
  for (int attempt = 0; attempt < kModeratedSpeechRetries; ++attempt) {
    auto pause = async::sleep_for(std::chrono::milliseconds(250));
    co_await std::move(pause);
    auto deleting = delete_held_chat_speech(*engine, platform, user_id);
    auto deleted = co_await std::move(deleting);
    if (!deleted) continue;
    engine->tts_cleanup_blocked().erase(platform, user_id);
    // With nothing deleted the pending list is unchanged, so there is nothing new to publish.
    if (*deleted > 0) {
      auto publishing = publish_tts_pending(*engine);
      co_await std::move(publishing);
    }
    co_return;
  }
}

}  // namespace

async::Task<void> count_timeout(EngineRef engine, core::Platform platform, std::string user_id) {
  if (user_id.empty()) co_return;
  auto counting = run_blocking(*engine, [platform, user_id = std::move(user_id)](store::Database& db) {
    return store::increment_timeouts(db, platform, user_id);
  });
  if (auto counted = co_await std::move(counting); !counted) {
    base::log_warn(kLog, "couldn't count a timeout err={}", to_text(counted.error()));
  }
}

async::Task<void> drop_moderated_tts(EngineRef engine, core::Platform platform, std::string user_id) {
  if (user_id.empty()) co_return;
  auto deleting = delete_held_chat_speech(*engine, platform, user_id);
  auto deleted = co_await std::move(deleting);
  if (deleted) {
    // Also lifts a block left by an earlier failed cleanup of the same chatter.
    engine->tts_cleanup_blocked().erase(platform, user_id);
    if (*deleted > 0) {
      auto publishing = publish_tts_pending(*engine);
      co_await std::move(publishing);
    }
    co_return;
  }
  base::log_warn(kLog, "couldn't drop pending chat TTS items for moderated user platform={} user_id={} error={}",
                 core::platform_label(platform), user_id, to_text(deleted.error()));
  // Their held items can't be approved until a cleanup for them succeeds.
  engine->tts_cleanup_blocked().insert(platform, user_id);
  publish_notice(*engine,
                 Notice{.message = "Couldn't clear held chat TTS for moderated user",
                        .detail = "Pending approval items for that user are blocked and cleanup will retry automatically.",
                        .level = NoticeLevel::Warn});
  // Started only after the block is in place. A retry that got through before the insert would
  // erase nothing, and the block would then stay with no retry left to lift it. The id is moved
  // here because this is its last use.
  async::spawn(engine->executor(), "retry a moderated user's speech cleanup",
               retry_moderated_tts_cleanup(engine, platform, std::move(user_id)));
}

}  // namespace corvalith::engine
