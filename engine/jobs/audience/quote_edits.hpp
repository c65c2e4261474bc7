// A quote added or corrected by hand (from the page or an API client), with the
// checks a hand-typed text gets: an added text loses its control characters, both
// lose the white space at their ends, and the bot keeps at most 5,000 quotes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::engine {

// Who a quote added from the page is recorded as added by.
inline constexpr std::string_view kDashboardAuthor = "Dashboard";

// Invalid "text: 1 to 400 characters.", Conflict at 5,000 quotes, or the stored quote.
[[nodiscard]] async::Task<EngineResult<store::Quote>> add_quote(const Engine& engine, std::string text,
                                                                std::string added_by);
// Control characters stay: a line break typed on purpose is kept. A missing
// quote is 404 "quote_not_found".
[[nodiscard]] async::Task<EngineResult<store::Quote>> edit_quote(const Engine& engine, std::int64_t id,
                                                                 std::string text);

// Every quote, by id.
[[nodiscard]] async::Task<EngineResult<std::vector<store::Quote>>> list_quotes(const Engine& engine);
// 404 "quote_not_found" when no quote has the id; the others keep theirs.
[[nodiscard]] async::Task<EngineResult<void>> remove_quote(const Engine& engine, std::int64_t id);

// The JSON view of a quote: "id", "text", "added_by", "at".
[[nodiscard]] json::Value quote_to_json(const store::Quote& quote);

}  // namespace corvalith::engine
