/*
 * Holds the rules for adding, changing, listing and removing quotes on top of the store. Text is
 * checked before any job starts, so a refused text costs no database work, and adding also counts
 * the stored quotes first. Edits and removals pass their result through quote_found, which gives a
 * missing quote its own error.
 */
#include "engine/jobs/audience/quote_edits.hpp"

#include <string_view>
#include <utility>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "engine/jobs/audience/chat_bot_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

constexpr std::size_t kMostAuthorChars = 60;

std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const base::Utf8Chars chars(text);
  for (auto it = chars.begin(); it != chars.end(); ++it) {
    // Bytes that aren't valid UTF-8 are kept as they are; only a valid character is tested for
    // being a control. A removed control leaves no space, so a line break between "a" and "b"
    // gives "ab".
    if (!it.valid() || !base::is_control(*it)) out.append(text.substr(it.offset(), it.size()));
  }
  return out;
}

EngineResult<std::string> checked_text(std::string_view text) {
  const std::string_view t = base::trim(text);
  // The length is counted in characters, not bytes, after trimming: "  hi  " counts as 2 and is
  // returned as "hi".
  const std::size_t n = base::count_chars(t);
  if (n == 0 || n > store::kMaxQuoteChars) {
    return std::unexpected(EngineError::invalid("text: 1 to " + std::to_string(store::kMaxQuoteChars) + " characters."));
  }
  return std::string(t);
}

// The store's not-found for a quote in the words of the quote routes.
template <class T>
EngineResult<T> quote_found(EngineResult<T> result) {
  if (!result) {
    // Other store errors, and errors that aren't the store's, go through unchanged.
    if (const auto* s = result.error().template as<EngineError::Store>(); s && s->error.template is<store::StoreError::NotFound>()) {
      return std::unexpected(EngineError{EngineError::NotFoundRecord{
          "quote_not_found", "That quote doesn't exist.", "Reload the quotes list; a mod may have removed it."}});
    }
  }
  return result;
}

}  // namespace

async::Task<EngineResult<store::Quote>> add_quote(const Engine& engine, std::string text, std::string added_by) {
  // Controls go before the check, so a text made only of them is refused as empty.
  CORVALITH_CO_TRY(auto cleaned, checked_text(without_controls(text)));
  auto counting = count_quotes_job(engine);
  CORVALITH_CO_TRY(const auto count, co_await std::move(counting));
  // The count is taken before the new quote, so one below the cap still lets it in and the cap
  // itself refuses.
  if (count >= kMostQuotes) {
    co_return std::unexpected(EngineError::conflict("You have " + std::to_string(kMostQuotes) +
                                                    " quotes, the most Corvalith keeps. Remove some first."));
  }
  // A long author name is cut, never refused.
  std::string author(base::take_chars(added_by, kMostAuthorChars));
  auto adding = add_quote_job(engine, std::move(cleaned), std::move(author));
  co_return co_await std::move(adding);
}

async::Task<EngineResult<store::Quote>> edit_quote(const Engine& engine, std::int64_t id, std::string text) {
  CORVALITH_CO_TRY(auto trimmed, checked_text(text));
  auto job = run_blocking(engine, [id, trimmed = std::move(trimmed)](store::Database& db) {
    return store::update_quote_text(db, id, trimmed);
  });
  co_return quote_found(co_await std::move(job));
}

async::Task<EngineResult<std::vector<store::Quote>>> list_quotes(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::list_quotes(db); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> remove_quote(const Engine& engine, std::int64_t id) {
  auto job = run_blocking(engine, [id](store::Database& db) { return store::delete_quote(db, id); });
  co_return quote_found(co_await std::move(job));
}

json::Value quote_to_json(const store::Quote& quote) {
  json::Value out = json::Value::object();
  out["id"] = quote.id;
  out["text"] = quote.text;
  out["added_by"] = quote.added_by;
  out["at"] = quote.at;
  return out;
}

}  // namespace corvalith::engine
