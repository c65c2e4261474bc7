#include "engine/pipeline/moment_markers.hpp"

#include <string>
#include <utility>

#include "core/moments/big_moments.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

async::Task<void> mark_big_moment(EngineRef engine, const core::Event& event) {
  if (!core::is_live(event)) co_return;
  const core::MomentsConfig moments = engine->studio().moments();
  if (!moments.markers) co_return;
  const std::string currency = engine->settings().read([](const SettingsState& s) { return s.app.currency; });
  // A first chat is never marked, so whether this message is one doesn't matter here.
  auto moment = core::detect_big_moment(moments, currency, event, false);
  if (!moment || !moment->notable) co_return;
  const core::MomentKind kind = core::moment_marker_kind(*moment, event);
  auto marking = add_moment_marker(std::move(engine), std::move(moment->text), kind, moment->platform);
  co_await std::move(marking);
}

}  // namespace corvalith::engine
