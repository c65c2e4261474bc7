/*
 * Judges a proposed destination list against the running stream and returns the first refusal.
 * Refusals that no confirmation lifts come first: joining the running encodes, then the effect on
 * live encode groups. The two that the user may confirm follow, for the last sending destination
 * and for the upload. The checks read the go-live state and work on copies of the configuration,
 * so a refusal has nothing to undo.
 */
#include "engine/golive_tasks/changes/destination_change_check.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_tasks/changes/destination_join_check.hpp"
#include "engine/golive_tasks/reach/proposed_upload.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/last_destination.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_switch_check.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

constexpr std::string_view kNewEncodeHint = "Stop and start the stream again with it ticked.";

EngineError refusal(ErrorKind kind, std::string code, std::string message, std::string hint) {
  return EngineError{EngineError::Record{{kind, std::move(code), std::move(message), std::move(hint)}}};
}

EngineError needs_new_encode(std::string message) {
  return refusal(ErrorKind::Unavailable, "golive_needs_new_encode", std::move(message), std::string(kNewEncodeHint));
}

// The live flag speaks for the main picture only. The vertical one counts as live through its hub
// alone, so a live main stream doesn't make it so.
bool canvas_live(const Engine& engine, DestinationCanvas canvas) {
  return (canvas == DestinationCanvas::Main && engine.live_flag().get()) || canvas_hub_live(engine.golive(), canvas);
}

// Plans the current and the proposed list with the same budget and profile, so that a difference
// between the two plans comes from the destinations alone.
std::optional<EngineError> live_group_refusal(const Engine& engine, const DestinationChange& c,
                                              const golive::EncodeBudgetInput& budget) {
  GoLiveState& state = engine.golive();
  golive::GoLiveConfig after = c.current;
  after.destinations = c.proposed;
  const auto profile = state.video_profile.get().value_or(golive::VideoProfile{});
  const auto before_input = plan_input_for_config(engine, c.current, budget, profile);
  const auto after_input = plan_input_for_config(engine, after, budget, profile);
  const auto plan_before = golive::plan_encode_groups(before_input);
  const auto plan_after = golive::plan_encode_groups(after_input);

  const auto standbys = state.failover.read([](const Failover& f) { return f.standbys; });
  // A running destination counts as on air only if the proposed list still has it enabled, with
  // the standbys taken into account. One that this change removes or turns off therefore can't
  // block the change by having to move.
  const auto senders = state.running.read([&](const auto& running) {
    std::vector<golive::OnAirSender> out;
    for (const auto& [id, r] : running) {
      const DestinationConfig* d = find_destination(after, id);
      if (d && destination_is_enabled(after, standbys, *d)) out.push_back({id, r.group});
    }
    return out;
  });
  const auto groups = live_encode_groups(state);
  std::vector<std::string> ids;
  for (const auto& d : c.changed) ids.push_back(d.id);

  // The ids tell the check which destinations are being turned on. The plans and the input are
  // handed over as pointers to the locals above, which outlive the call.
  const auto verdict = golive::quality_switch_check({.changed_ids = ids,
                                                     .new_plan = &plan_after,
                                                     .old_plan = &plan_before,
                                                     .running = groups,
                                                     .senders = senders,
                                                     .new_input = &after_input});
  namespace v = golive::switch_verdict;
  if (std::holds_alternative<v::Allowed>(verdict)) return std::nullopt;
  if (std::holds_alternative<v::MovesLiveDestination>(verdict)) {
    return refusal(ErrorKind::Unavailable, "encode_budget_exceeded",
                   "Enabling that destination now would move or restart another live destination.",
                   "Lower main quality, share an active preset, or stop and restart the stream.");
  }
  // The planner's own sentence becomes the message here, as it says what exceeds the budget; the
  // other refusals have fixed texts.
  if (const auto* over = std::get_if<v::OverBudget>(&verdict)) {
    return refusal(ErrorKind::Unavailable, "encode_budget_exceeded", over->sentence,
                   "Lower main quality, pick a shared quality preset, or turn off another destination.");
  }
  // Reached by every verdict not named above, so a new kind of verdict would refuse the change and
  // not let it through.
  return needs_new_encode("Enabling that destination now would change a live encode group.");
}

// Paused destinations and those whose task failed send nothing: losing them loses nothing.
bool leaves_last_destination(const Engine& engine, const DestinationChange& c) {
  GoLiveState& state = engine.golive();
  // Starts from the failed ids and adds the paused ones; a destination may be in both, which the
  // set absorbs.
  std::set<std::string> not_sending = state.failed_ids.get();
  state.paused.read([&](const auto& paused) {
    for (const auto& [id, p] : paused) not_sending.insert(id);
    return 0;
  });
  // Each picture is judged by itself. Turning off the sole vertical destination of a live vertical
  // picture needs confirming even while main destinations go on sending.
  for (const auto canvas : {DestinationCanvas::Main, DestinationCanvas::Vertical}) {
    if (golive::leaves_canvas_without_destination(c.current.destinations, not_sending, c.proposed, canvas,
                                                  canvas_live(engine, canvas))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<DestinationConfig> turned_on_destinations(const golive::GoLiveConfig& current,
                                                      const std::vector<DestinationConfig>& proposed) {
  std::vector<DestinationConfig> out;
  for (const auto& d : proposed) {
    const DestinationConfig* was = find_destination(current, d.id);
    // A destination that `current` doesn't know counts as turned on if it is enabled. With a off
    // and b on before, and a, b and c all on in the proposal, the result is a and c.
    if (d.enabled && !(was && was->enabled)) out.push_back(d);
  }
  return out;
}

// Each confirmation skips its own check and no other, so a user who has confirmed the last
// destination can still be asked about the upload. `changed` is taken as the caller filled it:
// left empty, it skips the join, group and upload checks.
std::optional<EngineError> destination_change_check(const Engine& engine, const DestinationChange& c,
                                                    const golive::EncodeBudgetInput& budget) {
  GoLiveState& state = engine.golive();
  for (const auto& d : c.changed) {
    if (auto why = destination_join_check(engine, c.proposed, d)) return needs_new_encode(std::move(*why));
  }
  // Running groups need comparing only while the Studio's outputs are on and a session is active;
  // otherwise the join check above is the only one that looks at the encodes.
  if (!c.changed.empty() && state.studio_outputs_on.load() && golive_session_active(state)) {
    if (auto refused = live_group_refusal(engine, c, budget)) return refused;
  }
  // Not tied to `changed`, because it is turning off or removing a destination that empties a
  // picture, and such a change turns nothing on.
  if (!c.last_confirmed && leaves_last_destination(engine, c)) {
    return refusal(ErrorKind::Conflict, "golive_last_destination",
                   "That's the last destination: nothing will be sent to a platform any more.",
                   "The stream and the recording keep going. Confirm to stop sending.");
  }
  // Asked only when something is turned on, so a change that merely turns destinations off is
  // never held up by an upload that was too small already. Without an earlier measurement there is
  // no figure to judge by, and the change passes.
  if (!c.changed.empty() && !c.upload_confirmed) {
    golive::GoLiveConfig after = c.current;
    after.destinations = c.proposed;
    if (const auto measured = upload_check_for_config(engine, after); measured && !measured->verdict.fits) {
      return refusal(ErrorKind::Conflict, "golive_upload_exceeded", measured->verdict.message,
                     "Confirm to add it anyway, or lower the bitrate first.");
    }
  }
  return std::nullopt;
}

std::optional<EngineError> check_live_destination_changes(const Engine& engine, const DestinationChange& change) {
  return destination_change_check(engine, change, encode_budget_input(engine));
}

}  // namespace corvalith::engine
