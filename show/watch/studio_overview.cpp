/*
 * Takes one snapshot from the Studio and splits it into the parts that the steps of a live pass
 * share; a failed snapshot, or one that isn't an object, leaves every part absent.
 */
#include "show/watch/studio_overview.hpp"

#include <string>
#include <utility>

#include "engine/studio_host/studio_commands.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {

std::optional<std::string> overview_scene(const StudioOverview& overview) {
  if (!overview.scenes || !overview.scenes->is_object()) return std::nullopt;
  const auto current = overview.scenes->find("current");
  if (current == overview.scenes->end() || !current->is_string()) return std::nullopt;
  return current->get<std::string>();
}

async::Task<StudioOverview> read_studio_overview(const engine::Engine& engine) {
  StudioOverview out;
  auto reading = engine::run_studio_command(engine, studio::command::StudioSnapshot{});
  auto snapshot = co_await std::move(reading);
  if (!snapshot || !snapshot->is_object()) co_return out;
  const auto take = [&](const char* name) -> std::optional<json::Value> {
    auto it = snapshot->find(name);
    if (it == snapshot->end() || it->is_null()) return std::nullopt;
    // Moved out to spare a copy, so each name can be taken only once.
    return std::move(*it);
  };
  out.scenes = take("scenes");
  out.audio = take("audio");
  out.items = take("items");
  // Keeps the header's promise that items, when present, is an object.
  if (out.items && !out.items->is_object()) out.items.reset();
  co_return out;
}

}  // namespace corvalith::show
