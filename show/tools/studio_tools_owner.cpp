/*
 * Connects the engine's StudioTasks interface to the show code that does the work. Each override
 * only rearranges its arguments and passes them on; the class has no fields, so calls share no
 * state here. offer_studio_tools puts one instance in the engine's handoffs, from where the engine
 * reaches it through the interface type alone.
 */
#include "show/tools/studio_tools_owner.hpp"

#include <memory>
#include <string>
#include <utility>

#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/studio/moments_lane.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/brb/ad_break_brb.hpp"
#include "show/markers/moments.hpp"
#include "show/tools/event_rule_run.hpp"

namespace corvalith::show {

namespace {

class StudioToolsOwner final : public engine::StudioTasks {
 public:
  void lane_item_view(engine::EngineRef engine, const engine::StreamMoment& moment) override {
    engine::pin_lane_moment(
        *engine,
        engine::LaneItem{.id = moment.id,
                         .kind = moment.kind,
                         .title = moment.title,
                         .detail = moment.details.empty() ? std::nullopt : std::optional<std::string>(moment.details),
                         .platform = moment.platform,
                         .event_id = moment.event_id,
                         .at = moment.at_ms});
  }
  async::Task<void> add_moment_marker(engine::EngineRef engine, std::string title, core::MomentKind kind,
                                      core::Platform platform) override {
    // Fetched in its own step, because `engine` is moved into the call below.
    auto moments = engine->studio().moments();
    auto recording = record_moment(std::move(engine), std::move(moments), std::move(title), kind, platform);
    co_await std::move(recording);
  }
  // Returns nothing to wait on, unlike add_moment_marker, whose task lasts until the moment is
  // recorded.
  void brb_on_ads(engine::EngineRef engine, std::uint32_t seconds) override { on_ad_break(std::move(engine), seconds); }
  void run_event_rule(engine::EngineRef engine, std::size_t position, core::EventRule rule) override {
    start_event_rule(std::move(engine), position, std::move(rule));
  }
};

}  // namespace

void offer_studio_tools(const engine::Engine& engine) {
  // Stored under the interface type, which is the type it has to be looked up by.
  engine.handoffs().put<engine::StudioTasks>(std::make_shared<StudioToolsOwner>());
}

}  // namespace corvalith::show
