/*
 * Passes stream moments, ad breaks and event rules to the Studio's task owners. Most go to
 * StudioTasks, while the YouTube chapters have a slot of their own, so either owner can be missing
 * alone. An empty slot leaves a debug line.
 */
#include "engine/handoffs/studio_tasks.hpp"

#include <utility>

#include "core/moments/scenes_config.hpp"
#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

void lane_item_view(EngineRef engine, const StreamMoment& moment) {
  if (auto owner = engine->handoffs().get<StudioTasks>()) return owner->lane_item_view(engine, moment);
  handoff_skipped("the moments lane");
}

// The title is taken by value and the owner is held in the frame, so both last through the await.
async::Task<void> add_moment_marker(EngineRef engine, std::string title, core::MomentKind kind,
                                    core::Platform platform) {
  if (auto owner = engine->handoffs().get<StudioTasks>()) {
    auto marking = owner->add_moment_marker(engine, std::move(title), kind, platform);
    co_await std::move(marking);
    co_return;
  }
  handoff_skipped("a moment's marker");
}

void add_youtube_chapters_after_stream(EngineRef engine, std::int64_t period_start_ms) {
  if (auto owner = engine->handoffs().get<YoutubeChaptersTask>()) {
    return owner->add_youtube_chapters_after_stream(engine, period_start_ms);
  }
  handoff_skipped("YouTube chapters");
}

void brb_on_ads(EngineRef engine, std::uint32_t seconds) {
  if (auto owner = engine->handoffs().get<StudioTasks>()) return owner->brb_on_ads(engine, seconds);
  handoff_skipped("the ad-break scene");
}

void note_ad_break(EngineRef engine, const core::Event& event) {
  const auto* ad = std::get_if<core::EventKind::AdBreak>(&event.kind);
  // Events that aren't ad breaks, or aren't live, end here without a debug line, so they never
  // reach the scene change.
  if (ad == nullptr || !core::is_live(event)) return;
  // The owner gets the length worked out by ad_break_brb_seconds, not the event's raw seconds.
  brb_on_ads(std::move(engine), core::ad_break_brb_seconds(ad->seconds));
}

// True means the rule was handed over, not that its scene has been shown.
bool run_event_rule(EngineRef engine, std::size_t position, core::EventRule rule) {
  if (auto owner = engine->handoffs().get<StudioTasks>()) {
    owner->run_event_rule(engine, position, std::move(rule));
    return true;
  }
  handoff_skipped("an event rule's scene");
  return false;
}

}  // namespace corvalith::engine
