// The store side of the chat bot's commands and the viewers' points: quotes,
// watch time, finding a viewer, balances, moving points, roulette bets and
// giveaway entries. Each is one job with the store's answer handed back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/audience/loyalty.hpp"
#include "store/tables/audience/viewers.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::engine {

// The bot keeps no more than this many quotes.
inline constexpr std::int64_t kMostQuotes = 5'000;

// None when no quote has the number (0 and negative numbers included).
[[nodiscard]] async::Task<EngineResult<std::optional<store::Quote>>> quote_by_number_job(const Engine& engine,
                                                                                      std::int64_t id);
// None when there are no quotes.
[[nodiscard]] async::Task<EngineResult<std::optional<store::Quote>>> random_quote_job(const Engine& engine);
// The text trimmed; "quotes are 1 to 400 characters" (characters, not bytes).
[[nodiscard]] async::Task<EngineResult<store::Quote>> add_quote_job(const Engine& engine, std::string text,
                                                                  std::string added_by);
// Not found "quote" when no quote had the number.
[[nodiscard]] async::Task<EngineResult<void>> remove_quote_job(const Engine& engine, std::int64_t id);
[[nodiscard]] async::Task<EngineResult<std::int64_t>> count_quotes_job(const Engine& engine);

// The viewer's minutes, 0 without a row.
[[nodiscard]] async::Task<EngineResult<std::int64_t>> watch_time_job(const Engine& engine, core::Platform platform,
                                                                   std::string user_id);

[[nodiscard]] async::Task<EngineResult<std::optional<store::ViewerMatch>>> find_viewer_by_name_job(
    const Engine& engine, core::Platform platform, std::string name);
// None when the viewer has no stored identity.
[[nodiscard]] async::Task<EngineResult<std::optional<std::int64_t>>> points_balance_job(const Engine& engine,
                                                                                      core::Platform platform,
                                                                                      std::string user_id);
// Both balances, or the first read's error (the second isn't read then).
[[nodiscard]] async::Task<EngineResult<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>>
two_balances_job(const Engine& engine, core::Platform platform, std::string first_user_id,
                 std::string second_user_id);
// A points command: a balance may not go below 0, a loss that would is floored at 0.
[[nodiscard]] async::Task<EngineResult<store::PointsChange>> change_balance_job(const Engine& engine,
                                                                              core::Platform platform,
                                                                              std::string user_id,
                                                                              std::int64_t amount);
// True when the giver had the points and the receiver took them. Both change
// in one transaction, so a refused credit never loses the giver's points.
[[nodiscard]] async::Task<EngineResult<bool>> move_points_job(const Engine& engine, core::Platform platform,
                                                            std::string giver_user_id, std::string receiver_user_id,
                                                            std::int64_t amount);
// A roulette bet settled: the win or the loss; a loss larger than the balance is refused.
[[nodiscard]] async::Task<EngineResult<store::PointsChange>> settle_roulette_job(const Engine& engine,
                                                                               core::Platform platform,
                                                                               std::string user_id,
                                                                               std::int64_t amount);

// The entry's cost held for the giveaway; "already entered" the second time.
[[nodiscard]] async::Task<EngineResult<store::PointsChange>> enter_giveaway_job(const Engine& engine,
                                                                              std::string giveaway_id,
                                                                              core::Platform platform,
                                                                              std::string user_id, std::int64_t cost);
// Every giveaway's held entries given back; the number of entries refunded.
[[nodiscard]] async::Task<EngineResult<std::uint64_t>> refund_unfinished_giveaways_job(const Engine& engine);

}  // namespace corvalith::engine
