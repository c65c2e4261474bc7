#include "engine/studio_host/studio_encode_budget.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/direct/direct_target.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {

BudgetStreams budget_streams(const golive::GoLiveConfig& config) {
  BudgetStreams out;
  for (const auto& d : config.destinations) {
    if (!d.enabled) continue;
    if (d.enhanced) out.enhanced = true;
    // SRT, RIST and WHIP destinations get their own encodes, never the lighter RTMP stream.
    const bool rtmp = !d.url || !golive::direct_kind_of(*d.url);
    if (d.light && d.canvas != golive::DestinationCanvas::Vertical && rtmp) out.light = true;
  }
  return out;
}

async::Task<EngineResult<json::Value>> studio_encode_budget(const Engine& engine, std::optional<json::Value> settings) {
  if (settings) {
    const auto read = json::from_value<studio::StudioSettings>(*settings);
    if (!read) co_return std::unexpected(EngineError::invalid("settings: " + json::to_text(read.error())));
    if (auto limits = studio::video_settings_limits(*read); !limits)
      co_return std::unexpected(EngineError::invalid(to_text(limits.error())));
  }
  const auto streams = budget_streams(golive_config_clone(engine.golive()));
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The Studio reports no stream-output information yet, so its own answer goes out
  // as it is, without the go-live plan's figures beside it.
  // Named before its wait: g++ 12 mishandles a temporary in a full expression that also suspends.
  auto asking = (*host)->encode_budget(std::move(settings), streams.enhanced, streams.light);
  co_return from_host(co_await std::move(asking));
}

}  // namespace corvalith::engine
