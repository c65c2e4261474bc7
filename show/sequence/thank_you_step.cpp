/*
 * Builds the thank-you text from the stream's figures and posts it to chat. It finds the stream's
 * start, reads the recap data from there, fills the template, then hands the text to the chat
 * step, whose row is the result. A failed read is logged and gives empty figures, so the posting
 * still takes place.
 */
#include "show/sequence/thank_you_step.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "core/labels/supporters.hpp"
#include "core/text/template.hpp"
#include "engine/clock.hpp"
#include "engine/jobs/audience/event_log_query_jobs.hpp"
#include "show/markers/markers.hpp"
#include "show/sequence/chat_post_step.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::sequence"};

// The defaults are the answer for a stream that isn't known or can't be read.
struct RecapFigures {
  std::vector<std::string> thanks;
  std::uint64_t follows = 0;
  std::uint64_t subs = 0;
};

// The stream that is ending: the engine's own start while a platform is
// live, else the last stream the event log saw come online.
async::Task<engine::EngineResult<std::optional<std::int64_t>>> recap_start(const engine::Engine& engine) {
  if (auto live = live_stream_started_at(engine)) co_return live;
  auto finding = engine::last_stream_start_at(engine);
  co_return co_await std::move(finding);
}

async::Task<RecapFigures> recap_figures(const engine::Engine& engine, std::int64_t now) {
  auto finding = recap_start(engine);
  auto start = co_await std::move(finding);
  if (!start) {
    base::log_warn(kLog, "the thank-you message goes out without the stream's figures error={}",
                   engine::to_text(start.error()));
    co_return RecapFigures{};
  }
  // No error, but no stream found either: nothing to count and nothing to log.
  if (!*start) co_return RecapFigures{};
  auto reading = engine::recap_data_job(engine, **start);
  auto data = co_await std::move(reading);
  if (!data) {
    base::log_warn(kLog, "the thank-you message goes out without the stream's figures error={}",
                   engine::to_text(data.error()));
    co_return RecapFigures{};
  }
  // The window ends when the stream went offline, if that is known, else now.
  const auto summary =
      core::collect_supporters(data->supporter_events, **start, data->offline_at.value_or(now), std::nullopt);
  co_return RecapFigures{summary.names, summary.counters.new_followers, summary.counters.subscriptions};
}

}  // namespace

async::Task<core::ShowStep> thank_you_step(const engine::Engine& engine, const core::ShowSession& session,
                                           std::string recap_message) {
  const std::int64_t now = engine.clock().now_unix_ms();
  auto gathering = recap_figures(engine, now);
  const RecapFigures figures = co_await std::move(gathering);
  // Taken apart from the figures' start: a start found only in the event log is not used for the
  // duration, the show's own start is.
  const std::int64_t since = live_stream_started_at(engine).value_or(session.started_at);
  const auto values =
      core::thanks_vars(figures.thanks, figures.follows, figures.subs, std::max<std::int64_t>(0, now - since));
  const auto parts = core::parse_template(recap_message);
  // A template that doesn't parse gives an empty text.
  std::string text = parts ? core::render_template(*parts, values) : std::string();
  auto posting = chat_post_step(engine, "recap", "Thank-you message", std::move(text));
  co_return co_await std::move(posting);
}

}  // namespace corvalith::show
