/*
 * Stores a marker through an engine job, then publishes the returned row on the live bus and, when
 * a Studio host is present, hands its label to a detached chapter task. The store comes first
 * because the frame and the chapter are both built from the row it gives back. The marker's offset
 * and the default start of a listing share one source, live_stream_started_at, which reads the
 * settings.
 */
#include "show/markers/markers.hpp"

#include <memory>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::markers"};
constexpr std::size_t kChapterNameChars = 100;

// The engine reference and the name are taken by value and live in the coroutine's frame, since
// the spawned task can outlast add_marker. A failure ends here as a debug line.
async::Task<void> mark_recording_chapter(engine::EngineRef engine, std::string name) {
  auto adding = engine::studio_add_record_chapter(*engine, std::move(name));
  if (auto added = co_await std::move(adding); !added) {
    base::log_debug(kLog, "no recording chapter error={}", engine::to_text(added.error()));
  }
}

}  // namespace

std::string recording_chapter_name(std::string_view label) {
  std::string name;
  std::size_t kept = 0;
  for (char32_t ch : base::Utf8Chars(label)) {
    if (base::is_control(ch)) continue;
    // Control characters are skipped before the count, so they use up none of the 100. The test is
    // true on the 101st kept character, which ends the loop unappended.
    if (kept++ == kChapterNameChars) break;
    base::append_utf8(name, ch);
  }
  return name;
}

std::optional<std::int64_t> live_stream_started_at(const engine::Engine& engine) {
  return engine.settings().read([](const engine::SettingsState& s) -> std::optional<std::int64_t> {
    // A platform can be live while no stream is in progress; started_at is then ignored.
    if (engine::any_live(s) && s.stream.in_progress) return s.stream.started_at;
    return std::nullopt;
  });
}

async::Task<engine::EngineResult<core::Marker>> add_marker(const engine::Engine& engine, std::string label,
                                                         core::MomentKind kind, std::optional<core::Platform> platform,
                                                         bool clip) {
  const auto started_at = live_stream_started_at(engine);
  auto storing = engine::add_marker_job(engine, kind, std::move(label), platform, started_at, clip);
  auto marker = co_await std::move(storing);
  if (!marker) co_return marker;
  engine.bus().publish_live(engine::build_event_frame(std::nullopt, "marker", json::to_value(*marker)));
  if (engine::studio_host_or_unavailable(engine)) {
    async::spawn(engine.executor(), "recording chapter",
                 mark_recording_chapter(std::const_pointer_cast<engine::Engine>(engine.shared_from_this()),
                                        recording_chapter_name(marker->label)));
  }
  co_return marker;
}

async::Task<engine::EngineResult<std::vector<core::Marker>>> list_markers(const engine::Engine& engine,
                                                                        std::optional<std::int64_t> since) {
  const std::int64_t now = base::now_unix_ms();
  std::int64_t start = 0;
  if (since) {
    // Zero and the present moment are both accepted.
    if (*since < 0 || *since > now) co_return std::unexpected(engine::EngineError::invalid(std::string(kMarkerSinceRule)));
    start = *since;
  } else {
    start = live_stream_started_at(engine).value_or(now - kMarkerDayMs);
  }
  auto reading = engine::load_markers_since(engine, start);
  co_return co_await std::move(reading);
}

}  // namespace corvalith::show
