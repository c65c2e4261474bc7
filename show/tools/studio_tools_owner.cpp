#include "show/tools/studio_tools_owner.hpp"

#include <memory>
#include <utility>

#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/brb/ad_break_brb.hpp"
#include "show/markers/moments.hpp"

namespace corvalith::show {

namespace {

class StudioToolsOwner final : public engine::StudioTasks {
 public:
  // Not built here yet: as with no owner.
  void lane_item_view(engine::EngineRef, const engine::StreamMoment&) override {
    engine::handoff_skipped("the moments lane");
  }
  async::Task<void> add_moment_marker(engine::EngineRef engine, std::string title, core::MomentKind kind,
                                      core::Platform platform) override {
    auto moments = engine->studio().moments();
    auto recording = record_moment(std::move(engine), std::move(moments), std::move(title), kind, platform);
    co_await std::move(recording);
  }
  void brb_on_ads(engine::EngineRef engine, std::uint32_t seconds) override { on_ad_break(std::move(engine), seconds); }
  // Not built here yet: as with no owner.
  void run_event_rule(engine::EngineRef, std::size_t) override { engine::handoff_skipped("an event rule's scene"); }
};

}  // namespace

void offer_studio_tools(const engine::Engine& engine) {
  engine.handoffs().put<engine::StudioTasks>(std::make_shared<StudioToolsOwner>());
}

}  // namespace corvalith::show
