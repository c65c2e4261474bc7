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
  auto listing = engine::run_studio_command(engine, studio::command::ScenesState{});
  auto scenes = co_await std::move(listing);
  if (!scenes) co_return out;
  out.scenes = std::move(*scenes);
  const auto scene = overview_scene(out);
  if (!scene) co_return out;
  auto reading = engine::run_studio_command(engine, studio::command::SceneAudio{*scene});
  if (auto audio = co_await std::move(reading)) out.audio = std::move(*audio);
  co_return out;
}

}  // namespace corvalith::show
