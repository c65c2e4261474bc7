/*
 * Gathers from the Studio's state what planning the encodes needs. encode_budget reads the
 * settings, stage, replay buffer and cap; stream_output_info builds on its result and adds whether
 * a recording is active. Without a stage, the split and vertical facts stay false.
 */
#include "studio/host/output_facts.hpp"

#include <utility>

#include "studio/document/lookups.hpp"
#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::studio {

EncodeBudgetFacts encode_budget(StudioState& state, const std::filesystem::path& data_folder) {
  EncodeBudgetFacts facts;
  facts.settings = studio_settings(state, data_folder);
  if (state.stage) {
    facts.split_visibility = stream_and_recording_differ(*state.stage);
    facts.vertical_on = vertical_current_scene(*state.stage).has_value();
  }
  // A buffer that is absent, or that has a failure text, counts as not working.
  facts.replay_ok = state.replay_buffer && !state.replay_buffer->failure_text();
  facts.adjustments = state.stream_adjustments;
  return facts;
}

StreamOutputInfo stream_output_info(StudioState& state, const std::filesystem::path& data_folder) {
  auto facts = encode_budget(state, data_folder);
  return {.settings = std::move(facts.settings),
          .adjustments = facts.adjustments,
          .replay_ok = facts.replay_ok,
          .recording_active = state.recording && state.recording->active(),
          .split_visibility = facts.split_visibility,
          .vertical_on = facts.vertical_on};
}

}  // namespace corvalith::studio
