/*
 * Decides whether a live event deserves a place in the moments lane, a stream marker, or both.
 * Both functions leave at the first condition that fails and take their settings as a copy, so one
 * event is judged by one set of values. The marker step comes last and is awaited, so the returned
 * task ends only when the marker has been dealt with.
 */
#include "engine/pipeline/moment_markers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/moments/big_moments.hpp"
#include "engine/clock.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "store/ids.hpp"

namespace corvalith::engine {

async::Task<void> mark_big_moment(EngineRef engine, const core::Event& event, bool first_chat) {
  if (!core::is_live(event)) co_return;
  const core::MomentsConfig moments = engine->studio().moments();
  const std::string currency = engine->settings().read([](const SettingsState& s) { return s.app.currency; });
  auto moment = core::detect_big_moment(moments, currency, event, first_chat);
  if (!moment) co_return;
  const core::MomentKind kind = core::moment_marker_kind(*moment, event);
  // Pinned before the marker checks, so turning markers off does not empty the lane.
  lane_item_view(engine, StreamMoment{.id = store::new_ulid(),
                                      .at_ms = engine->clock().now_unix_ms(),
                                      .title = moment->text,
                                      .details = moment->message.value_or(""),
                                      .kind = kind,
                                      .platform = moment->platform,
                                      .event_id = event.id});
  // A first chat is pinned but never marked.
  if (!moment->notable || !moments.markers) co_return;
  // The engine reference can be given away here because nothing after this uses it; the text is
  // moved only after the lane item has taken its copy.
  auto marking = add_moment_marker(std::move(engine), std::move(moment->text), kind, moment->platform);
  co_await std::move(marking);
}

async::Task<void> mark_chat_spike(EngineRef engine, const core::Event& event) {
  if (!core::is_live(event) || !std::holds_alternative<core::EventKind::ChatMessage>(event.kind)) co_return;
  const core::MomentsConfig moments = engine->studio().moments();
  // This check and the one for a running stream come before the counting, so messages sent while
  // either is off never add to a spike.
  if (!moments.markers) co_return;
  const bool streaming = engine->settings().read([](const SettingsState& s) {
    // One platform being live is enough, even if it is not the one this message came from.
    return std::any_of(s.live.begin(), s.live.end(), [](const auto& p) { return p.second; });
  });
  if (!streaming) co_return;
  const core::ChatSpike spike =
      engine->studio().count_chat_message(engine->clock().now_unix_ms(), moments.spike_factor, moments.spike_min);
  if (!spike.spike) co_return;
  // The title carries the count at the moment of the spike, for example "Chat spike: 18 messages
  // in 30 seconds".
  auto marking =
      add_moment_marker(std::move(engine), fmt::format("Chat spike: {} messages in 30 seconds", spike.recent),
                        core::MomentKind::ChatSpike, event.platform);
  co_await std::move(marking);
}

}  // namespace corvalith::engine
