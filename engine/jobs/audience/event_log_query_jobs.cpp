/*
 * Collects what the recap and the credits show about a stream, starting from the time it went
 * online. Each bundle is filled by several reads in one blocking job, and the first failed read
 * returns its error in place of a half-filled answer.
 */
#include "engine/jobs/audience/event_log_query_jobs.hpp"

#include <limits>
#include <utility>

#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {
// The largest time there is, so a range ending here leaves out nothing after its start.
constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();
}

async::Task<EngineResult<std::optional<std::int64_t>>> last_stream_start_at(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::find_last_stream_online(db); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<RecapData>> recap_data_job(const Engine& engine, std::int64_t stream_start) {
  auto job = run_blocking(engine, [stream_start](store::Database& db) -> store::StoreResult<RecapData> {
    RecapData out;
    CORVALITH_TRY(out.supporter_events, store::list_support_events_since(db, stream_start));
    // The recap counts chat with no end, so lines sent after the stream went offline are included.
    CORVALITH_TRY(out.chat, store::count_chat_and_top_chatters(db, stream_start, kNoEnd, kRecapTopChatters));
    CORVALITH_TRY(out.offline_at, store::find_last_stream_offline_since(db, stream_start));
    return out;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<CreditsData>> credits_data_job(const Engine& engine, std::int64_t stream_start) {
  auto job = run_blocking(engine, [stream_start](store::Database& db) -> store::StoreResult<CreditsData> {
    CreditsData out;
    CORVALITH_TRY(out.supporter_events, store::list_support_events_since(db, stream_start));
    // This must be read before the chatters, whose range ends at it. For a start of 1000 and an
    // offline time of 5000 the range is 1000 to 5000; with no offline time it stays open.
    CORVALITH_TRY(out.offline_at, store::find_last_stream_offline_since(db, stream_start));
    CORVALITH_TRY(out.chatters,
        store::list_chatting_moderators(db, stream_start, out.offline_at.value_or(kNoEnd), kCreditChatters));
    return out;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::optional<std::int64_t>>> first_follow_job(const Engine& engine,
                                                                        core::Platform platform,
                                                                        std::string user_id) {
  auto job = run_blocking(engine, [platform, user_id = std::move(user_id)](store::Database& db) {
    return store::find_first_follow_at(db, platform, user_id);
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
