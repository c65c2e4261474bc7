/*
 * Opens the planned encode groups one by one as the Studio's stream starts and turns the outcomes
 * into a single answer. Each group that opens joins live_groups; each that doesn't has its hub
 * retired and its destinations blocked with a sentence. The start succeeds as soon as one group
 * runs, and the sentences gathered on the way then travel with the host's status.
 */
#include "engine/studio_host/encodes/planned_encode_groups.hpp"

#include <utility>
#include <vector>

#include "base/log.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/encode_group_assignment.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

}  // namespace

async::Task<OpenedGroups> open_planned_encode_groups(const Engine& engine, std::shared_ptr<studio::StudioHost> host) {
  GoLiveState& state = engine.golive();
  auto retiring = stop_retired_switch_groups(engine);
  co_await std::move(retiring);
  if (!host->is_available()) co_return std::nullopt;
  const auto config = golive_config_clone(state);
  const auto plan = plan_for_current_state(engine);
  const auto groups = assign_encode_groups(plan);
  if (groups.empty()) co_return std::nullopt;

  // Raised before the first opening and lowered again below if no group opens, so a failed start
  // doesn't leave the outputs marked as on.
  state.studio_outputs_on.store(true);
  std::vector<std::string> notes;
  std::optional<std::string> first_error;
  bool any = false;
  for (const auto& g : groups) {
    auto hub = get_or_create_hub(state, g.name, golive::vertical_group(g));
    auto opening = host->open_encode_group(g, std::move(hub));
    auto answer = co_await std::move(opening);
    if (answer && answer->is_boolean() && answer->get<bool>()) {
      state.live_groups.update([&](auto& live) { live.insert_or_assign(g.name, g); });
      any = true;
      continue;
    }
    std::optional<std::string> error;
    if (!answer) {
      error = std::move(answer.error());
      base::log_warn(kLog, "encode group failed to start group={} error={}", g.name, *error);
      if (!first_error) first_error = error;
    }
    retire_group_hub(state, g.name);
    auto text = group_refusal(g, error);
    // A wide group refused without an error adds no note here; its sentence goes to its
    // destinations only.
    if (error || golive::vertical_group(g)) notes.push_back(text);
    block_group_destinations(state, config, plan, g, text);
  }
  if (!any) {
    state.studio_outputs_on.store(false);
    // The first error outranks a note, and a note outranks the general sentence. A refused main
    // group on its own leaves neither, so the caller gets kNoStreamPicture.
    if (first_error) co_return std::unexpected(std::move(*first_error));
    if (!notes.empty()) co_return std::unexpected(std::move(notes.front()));
    co_return std::unexpected(std::string(kNoStreamPicture));
  }
  state.changed.raise();

  auto asking = host->group_status();
  auto status = co_await std::move(asking);
  // At least one group is running by now, so a status that fails or is null is replaced by a plain
  // active one instead of failing the start.
  json::Value answer = status && !status->is_null() ? std::move(*status) : json::Value{{"active", true}};
  if (!notes.empty() && answer.is_object()) {
    std::string joined;
    for (const auto& n : notes) joined += (joined.empty() ? "" : " ") + n;
    answer[std::string(kGroupNotesMember)] = std::move(joined);
  }
  co_return answer;
}

}  // namespace corvalith::engine
