#include "engine/pipeline/moment_markers.hpp"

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
  lane_item_view(engine, StreamMoment{.id = store::new_ulid(),
                                      .at_ms = engine->clock().now_unix_ms(),
                                      .title = moment->text,
                                      .details = moment->message.value_or(""),
                                      .kind = kind,
                                      .platform = moment->platform,
                                      .event_id = event.id});
  // A first chat is pinned but never marked.
  if (!moment->notable || !moments.markers) co_return;
  auto marking = add_moment_marker(std::move(engine), std::move(moment->text), kind, moment->platform);
  co_await std::move(marking);
}

}  // namespace corvalith::engine
