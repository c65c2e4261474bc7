/*
 * Matches a live event against a local copy of the scene settings, so positions stay steady
 * throughout the loop.
 */
#include "engine/pipeline/event_rule_start.hpp"

#include "engine/handoffs/studio_tasks.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

void start_event_rules(const EngineRef& engine, const core::Event& event) {
  if (event.origin != core::EventOrigin::Live) return;
  const core::ScenesConfig scenes = engine->studio().scenes();
  for (std::size_t i = 0; i < scenes.event_rules.size(); ++i) {
    const core::EventRule& rule = scenes.event_rules[i];
    if (!core::event_rule_matches(rule, event.kind)) continue;
    if (!engine->studio().mark_event_rule_running(i)) continue;
    // False means nobody took the run, so the mark is removed; otherwise later events would keep
    // skipping this rule.
    if (!run_event_rule(engine, i, rule)) engine->studio().event_rule_finished(i);
  }
}

}  // namespace corvalith::engine
