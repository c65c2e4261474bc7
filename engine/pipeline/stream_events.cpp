/*
 * Turns a platform going live or off air into a change of the shared settings state, then tells
 * the overlay and the live bus about it. Each handler changes the live map and looks at the other
 * platforms inside one settings update, and the answer it returns decides whether the event
 * started, joined or ended the stream. A start resets the session's state before anything is
 * published from it. Replayed events change the state too, but only events of live origin post to
 * Discord, add YouTube chapters or touch the health record, which is opened or closed as the last
 * step.
 */
#include "engine/pipeline/stream_events.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/saturating.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/bus/credits_frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/clock.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/handoffs/history_discord.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/health/open_health_record.hpp"
#include "engine/health/stream_health_end.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/labels/overlay_labels.hpp"
#include "engine/labels/stream_labels.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};
constexpr std::int64_t kYoutubeFallbackMs = 43'200'000;  // 12 hours
// The figures a stream's record opens with when the Studio doesn't say.
constexpr std::string_view kDefaultCanvas = "1920x1080";
constexpr std::uint32_t kDefaultFps = 60;
constexpr std::uint32_t kDefaultSampleRate = 48000;

// The Studio's health figures, asked of its host when there is one.
async::Task<std::optional<json::Value>> studio_health(EngineRef engine) {
  auto host = studio_host_or_unavailable(*engine);
  if (!host) co_return std::nullopt;
  auto asking = (*host)->health_snapshot();
  auto health = co_await std::move(asking);
  if (!health) co_return std::nullopt;  // the record opens with the program's figures
  co_return std::move(*health);
}

// Builds the record only after the Studio has answered or proved absent. The live check goes to
// join as a callable, so it reads the settings as they stand after that wait, not as they stood
// when the event arrived.
async::Task<void> open_stream_record(EngineRef engine, std::int64_t received_at, core::Platform platform) {
  auto asking = studio_health(engine);
  const auto health = co_await std::move(asking);
  auto fresh = stream_record_opening(received_at, health ? &*health : nullptr);
  std::optional<store::StreamHealthRecord> copy = engine->health().join(std::move(fresh), platform, [&] {
    return engine->settings().read([](const SettingsState& s) { return any_live(s); });
  });
  // An empty result leaves nothing to save, so no database job is started.
  if (!copy) co_return;
  // The job owns its copy of the record, so the blocking work never reads the one held in memory.
  auto save = run_blocking(*engine, [record = std::move(*copy)](store::Database& db) mutable {
    return store::save_stream_health_record(db, std::move(record));
  });
  (void)co_await std::move(save);  // the record stays in memory either way
}

}  // namespace

std::string stream_record_id(std::int64_t received_at) { return "stream-" + std::to_string(received_at); }

// The defaults are filled in first, so the early return for a missing or non-object snapshot still
// gives a complete record. After that each field falls back alone: one bad value doesn't discard
// the others. The encoder has no default and stays unset.
store::StreamHealthRecord stream_record_opening(std::int64_t received_at, const json::Value* studio_health) {
  store::StreamHealthRecord r;
  r.id = stream_record_id(received_at);
  r.started_at = received_at;
  r.live = true;
  r.canvas = kDefaultCanvas;
  r.fps_target = kDefaultFps;
  r.sample_rate_hz = kDefaultSampleRate;
  if (studio_health == nullptr || !studio_health->is_object()) return r;
  const auto& h = *studio_health;
  // The range is checked before the cast, because 4294967296 would otherwise be cut to 0 and pass
  // as a real figure.
  auto whole = [&](const char* key) -> std::optional<std::uint32_t> {
    const auto it = h.find(key);
    if (it == h.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(it->get<std::uint64_t>());
  };
  if (const auto it = h.find("canvas"); it != h.end() && it->is_string()) r.canvas = it->get<std::string>();
  if (const auto it = h.find("video_encoder"); it != h.end() && it->is_string()) r.encoder_id = it->get<std::string>();
  r.fps_target = whole("fps").value_or(kDefaultFps);
  r.sample_rate_hz = whole("sample_rate").value_or(kDefaultSampleRate);
  return r;
}

// The event is held by reference and read again after suspensions, so the caller must keep it
// alive until the task is done.
async::Task<void> handle_stream_online(EngineRef engine, const core::Event& event) {
  const bool live_origin = event.origin == core::EventOrigin::Live;
  if (event.platform != core::Platform::Youtube) wake_viewer_poll(engine);
  if (live_origin) {
    const auto* online = std::get_if<core::EventKind::StreamOnline>(&event.kind);
    spawn_discord_post(engine, event.platform, online ? online->title : std::nullopt);
  }

  // was_live has to be read before the flag is set; afterwards any_live would be true for the
  // first platform as well and nothing would be reset. Twitch then YouTube gives false, then true.
  const bool joined = engine->settings().update([&](SettingsState& s) {
    const bool was_live = any_live(s);
    s.live[event.platform] = true;
    if (!was_live) {
      s.viewers.clear();
      s.peak_viewers = 0;  // the peak is the session's, not the last stream's
      s.stream = StreamRun{};
      s.stream.in_progress = true;
      s.stream.started_at = event.received_at;
    }
    return was_live;
  });
  engine->platform_changes().bump(event.platform);
  notify_state_changed(*engine);

  // These steps publish what the update above has just reset, so they must come after it. A
  // platform that joins skips them and leaves the running chat and credits alone.
  if (!joined) {
    clear_chat_highlight(engine);
    publish_credits(*engine);
    reset_stream_labels(*engine);
    auto relabelling = publish_overlay_labels(*engine);
    co_await std::move(relabelling);
    json::Value all = json::Value::object();
    all["platform"] = nullptr;
    LiveBus& bus = engine->bus();
    bus.send_overlay(build_overlay_frame(overlay_target::ChatWidgets{}, event.seq, "clear_chat", all));
    json::Value missed = json::Value::object();
    missed["missed"] = 0;
    bus.publish_live(build_event_frame(std::nullopt, "resync", missed));
  }
  // Runs for joining platforms too, so that the open record can take them in.
  if (live_origin) {
    auto opening = open_stream_record(engine, event.received_at, event.platform);
    co_await std::move(opening);
  }
}

async::Task<void> handle_stream_offline(EngineRef engine, const core::Event& event) {
  const bool live_origin = event.origin == core::EventOrigin::Live;
  if (event.platform == core::Platform::Youtube && live_origin) {
    // Chapters cover the running stream from its start. Without one, the period reaches back from
    // the receive time: 50'000'000 gives 6'800'000.
    const std::int64_t period_start = engine->settings().read([&](const SettingsState& s) {
      return s.stream.in_progress ? s.stream.started_at : base::sub_saturating(event.received_at, kYoutubeFallbackMs);
    });
    add_youtube_chapters_after_stream(engine, period_start);
  }

  struct Left {
    std::optional<std::map<core::Platform, std::uint64_t>> viewers;
    bool still_live = false;
  };
  // The flag is cleared before any_live looks, so the leaving platform doesn't count. The run's
  // in_progress is left as it is.
  const Left left = engine->settings().update([&](SettingsState& s) {
    Left out;
    s.live[event.platform] = false;
    // Viewers are copied only if an entry was really removed. When it was the last one, the copy
    // is an empty map, which is still sent so that overlays drop the old count.
    if (s.viewers.erase(event.platform) > 0) out.viewers = s.viewers;
    out.still_live = any_live(s);
    return out;
  });
  engine->platform_changes().bump(event.platform);
  if (left.viewers) {
    json::Value by_platform = json::Value::object();
    for (const auto& [platform, n] : *left.viewers) by_platform[std::string(core::platform_name(platform))] = n;
    json::Value state = json::Value::object();
    state["viewers"] = std::move(by_platform);
    LiveBus& bus = engine->bus();
    const std::uint64_t seq = bus.take_seq();
    bus.send_overlay(build_state_frame(overlay_target::All{}, seq, state));
  }
  notify_state_changed(*engine);

  if (!left.still_live && live_origin) {
    // The engine holds no outputs of its own yet, so none can still be
    // streaming; the Studio's figures and the destinations' last states join
    // the closed record once their owners answer.
    base::log_debug(kLog, "the stream ended; closing its health record");
    // The end is the event's receive time, however long the closing itself takes.
    auto closing = finish_stream_health(engine, StreamEnd{.ended_at = event.received_at});
    co_await std::move(closing);
  }
}

}  // namespace corvalith::engine
