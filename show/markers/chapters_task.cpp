/*
 * Turns the markers of a finished stream into chapters in its YouTube description. The start
 * function checks the setting and hands a task to the engine, which sleeps, calls write_chapters
 * and publishes one alert. write_chapters finds the video, lists the markers from its start, moves
 * them to the video's clock and sends the text. Each step that fails ends it with a sentence that
 * becomes the alert's detail.
 */
#include "show/markers/chapters_task.hpp"

#include <algorithm>
#include <memory>
#include <expected>
#include <string>
#include <utility>
#include <variant>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "connector/connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "core/moments/moment_exports.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/typed_frames.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/markers/markers.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::chapters"};

// Adapts the engine's handoff interface to start_chapters_task. It holds no state; the stream's
// start time comes with the call.
class ChaptersOwner final : public engine::YoutubeChaptersTask {
 public:
  void add_youtube_chapters_after_stream(engine::EngineRef engine, std::int64_t period_start_ms) override {
    start_chapters_task(std::move(engine), period_start_ms);
  }
};

std::string platform_failure(const core::ConnectorError& e) {
  // A refusal brings the platform's own message, which is shown as it is; other errors get the
  // general text.
  if (const auto* refused = std::get_if<core::ConnectorError::Refused>(&e)) return refused->message;
  return core::connector_error_text(e);
}

// The number of chapters written, or why none were.
async::Task<std::expected<std::size_t, std::string>> write_chapters(const engine::Engine& engine, std::int64_t since) {
  auto youtube = engine.connectors().connector_for(core::Platform::Youtube);
  if (!youtube) co_return std::unexpected(std::string("YouTube isn't connected."));
  auto finding = youtube->current_broadcast(since);
  auto broadcast = co_await std::move(finding);
  if (!broadcast) co_return std::unexpected(platform_failure(broadcast.error()));
  // Two layers are told apart here: the result says whether the lookup worked, the optional inside
  // it whether it found a video.
  if (!*broadcast) co_return std::unexpected(std::string("YouTube has no video of this stream (yet)."));
  const std::int64_t video_start = (*broadcast)->started_at_ms;

  // A video start that lies ahead of this computer's clock is cut to now, so the listing never
  // begins in the future.
  auto listing = list_markers(engine, std::min(video_start, base::now_unix_ms()));
  auto markers = co_await std::move(listing);
  if (!markers) co_return std::unexpected(engine::to_text(markers.error()));
  // Chapters sit on the video's own clock, not on the stream start stored with the marker.
  for (auto& m : *markers) m.offset_ms = std::max<std::int64_t>(0, m.at - video_start);
  // The offsets are now milliseconds into the video: a marker 140 s ago in a video begun 200 s ago
  // stands at 60,000, which is 1:00.
  auto text = core::youtube_chapters(*markers);
  if (!text) co_return std::unexpected(core::to_text(text.error()));
  // Counted before the text is moved into add_chapters; the number goes into the success message.
  const auto lines = static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));

  auto adding = youtube->add_chapters((*broadcast)->id, std::move(*text));
  if (auto added = co_await std::move(adding); !added) co_return std::unexpected(platform_failure(added.error()));
  co_return lines;
}

}  // namespace

void start_chapters_task(engine::EngineRef engine, std::int64_t since) {
  if (!engine->studio().moments().youtube_chapters) return;
  // The task list and the executor are fetched first, because the last line moves `engine` into
  // the coroutine, which then keeps it through the wait.
  auto& tasks = engine->tasks();
  const auto executor = engine->executor();
  tasks.keep(async::spawn_abortable(executor, "youtube chapters", run_chapters_task(std::move(engine), since)));
}

async::Task<void> run_chapters_task(engine::EngineRef engine, std::int64_t since) {
  // Measured on the steady clock, so a change of the wall clock doesn't shift the 90 seconds.
  auto waiting = engine->clock().sleep_until_steady_ms(engine->clock().steady_ms() + kChaptersWaitMs);
  co_await std::move(waiting);
  auto writing = write_chapters(*engine, since);
  const auto written = co_await std::move(writing);

  // Success and failure share this id and level; what differs is `cleared`, the message and the
  // detail.
  engine::LiveAlert alert{.id = "chapters:youtube", .level = engine::NoticeLevel::Warn};
  if (written) {
    alert.message = std::to_string(*written) + " chapters added to your YouTube video.";
    alert.cleared = true;
  } else {
    alert.message = "No chapters on YouTube";
    alert.detail = written.error();
  }
  // Logged as info for both outcomes; ok= tells them apart.
  base::log_info(kLog, "{} ok={}", alert.message, alert.cleared);
  engine->bus().publish_live(engine::build_live_alert_frame(alert));
}

void offer_chapters_task(const engine::Engine& engine) {
  // The slot is chosen by the interface type, so the caller needs to know only
  // YoutubeChaptersTask.
  engine.handoffs().put<engine::YoutubeChaptersTask>(std::make_shared<ChaptersOwner>());
}

}  // namespace corvalith::show
