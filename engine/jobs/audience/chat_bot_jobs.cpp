/*
 * Gives the chat bot its quotes, watch time, points and giveaway entries, each request as one
 * run_blocking job on the store. The arguments are moved or copied into the job's lambda, and the
 * store's answer or error comes back through the awaited task. Where a request needs more than one
 * read, both happen inside the same job and the first error ends it. These jobs check no limits
 * and cut no text themselves.
 */
#include "engine/jobs/audience/chat_bot_jobs.hpp"

#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/audience/watch_time.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::optional<store::Quote>>> quote_by_number_job(const Engine& engine, std::int64_t id) {
  auto job = run_blocking(engine, [id](store::Database& db) { return store::get_quote(db, id); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::optional<store::Quote>>> random_quote_job(const Engine& engine) {
  // The same store call as for a quote by number; leaving the number out is what asks for a random
  // one.
  auto job = run_blocking(engine, [](store::Database& db) { return store::get_quote(db, std::nullopt); });
  co_return co_await std::move(job);
}

// The text and author go to the store as they are given. Trimming, the length check and the cap on
// the number of quotes belong to add_quote, which calls this job after them.
async::Task<EngineResult<store::Quote>> add_quote_job(const Engine& engine, std::string text, std::string added_by) {
  auto job = run_blocking(engine, [text = std::move(text), added_by = std::move(added_by)](store::Database& db) {
    return store::add_quote(db, text, added_by);
  });
  co_return co_await std::move(job);
}

// A store error is passed on as it is; remove_quote runs the same deletion but rewords the
// not-found error for the quote routes.
async::Task<EngineResult<void>> remove_quote_job(const Engine& engine, std::int64_t id) {
  auto job = run_blocking(engine, [id](store::Database& db) { return store::delete_quote(db, id); });
  co_return co_await std::move(job);
}

// add_quote awaits this count before it adds, to hold the total to its cap.
async::Task<EngineResult<std::int64_t>> count_quotes_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::count_quotes(db); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::int64_t>> watch_time_job(const Engine& engine, core::Platform platform,
                                                       std::string user_id) {
  auto job = run_blocking(engine, [platform, user_id = std::move(user_id)](store::Database& db)
                                      -> store::StoreResult<std::int64_t> {
    CORVALITH_TRY(auto minutes, store::get_watch_minutes(db, platform, user_id));
    // A viewer with no recorded minutes gets 0, so the caller can't tell that from a recorded 0. A
    // failed read has already returned as an error and never turns into 0.
    return minutes.value_or(0);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::optional<store::ViewerMatch>>> find_viewer_by_name_job(const Engine& engine,
                                                                                   core::Platform platform,
                                                                                   std::string name) {
  auto job = run_blocking(engine, [platform, name = std::move(name)](store::Database& db) {
    return store::find_viewer_by_name(db, platform, name);
  });
  co_return co_await std::move(job);
}

// Unlike watch_time_job, this keeps "none" apart from a balance of 0, so the caller has to handle
// both.
async::Task<EngineResult<std::optional<std::int64_t>>> points_balance_job(const Engine& engine,
                                                                          core::Platform platform,
                                                                          std::string user_id) {
  auto job = run_blocking(engine, [platform, user_id = std::move(user_id)](store::Database& db) {
    return store::get_identity_points(db, platform, user_id);
  });
  co_return co_await std::move(job);
}

// The pair follows the order of the arguments, and both users are looked up on the same platform.
// Either balance can be none without affecting the other.
async::Task<EngineResult<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>> two_balances_job(
    const Engine& engine, core::Platform platform, std::string first_user_id, std::string second_user_id) {
  using Pair = std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>;
  auto job = run_blocking(engine, [platform, first = std::move(first_user_id),
                                   second = std::move(second_user_id)](store::Database& db) -> store::StoreResult<Pair> {
    CORVALITH_TRY(auto a, store::get_identity_points(db, platform, first));
    // An error here drops the first balance too: the caller gets both answers or the error.
    CORVALITH_TRY(auto b, store::get_identity_points(db, platform, second));
    return Pair{a, b};
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<store::PointsChange>> change_balance_job(const Engine& engine, core::Platform platform,
                                                                  std::string user_id, std::int64_t amount) {
  auto job = run_blocking(engine, [platform, user_id = std::move(user_id), amount](store::Database& db) {
    // The floor is asked for here so that taking more than the viewer has doesn't leave a negative
    // balance. settle_roulette_job makes the same call without it.
    return store::adjust_points(db, platform, user_id, amount, /*floor_at_zero=*/true);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<bool>> move_points_job(const Engine& engine, core::Platform platform,
                                                std::string giver_user_id, std::string receiver_user_id,
                                                std::int64_t amount) {
  auto job = run_blocking(engine, [platform, giver = std::move(giver_user_id), receiver = std::move(receiver_user_id),
                                   amount](store::Database& db) -> store::StoreResult<bool> {
    // The store takes a platform for each side; passing the same one twice keeps the transfer
    // between two users of one platform.
    CORVALITH_TRY(auto moved, store::transfer_points(db, platform, giver, platform, receiver, amount));
    // A transfer that wasn't done comes back as a successful false, not as an error, so callers
    // must check the value as well as the result.
    return moved.done;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<store::PointsChange>> settle_roulette_job(const Engine& engine, core::Platform platform,
                                                                   std::string user_id, std::int64_t amount) {
  auto job = run_blocking(engine, [platform, user_id = std::move(user_id), amount](store::Database& db) {
    // No floor is asked for, which is the one difference from change_balance_job; swapping the two
    // jobs would change how a loss is applied.
    return store::adjust_points(db, platform, user_id, amount, /*floor_at_zero=*/false);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<store::PointsChange>> enter_giveaway_job(const Engine& engine, std::string giveaway_id,
                                                                  core::Platform platform, std::string user_id,
                                                                  std::int64_t cost) {
  auto job = run_blocking(engine, [giveaway_id = std::move(giveaway_id), platform, user_id = std::move(user_id),
                                   cost](store::Database& db) {
    // The spending is stored under the giveaway's id as well as the viewer, not as a plain balance
    // change.
    return store::spend_giveaway_points(db, giveaway_id, platform, user_id, cost);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::uint64_t>> refund_unfinished_giveaways_job(const Engine& engine) {
  // No giveaway id is passed, so the refund isn't limited to a single giveaway.
  auto job = run_blocking(engine, [](store::Database& db) { return store::refund_giveaway_points(db, std::nullopt); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
