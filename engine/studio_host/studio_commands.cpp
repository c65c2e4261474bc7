#include "engine/studio_host/studio_commands.hpp"

#include <utility>

#include "engine/studio_host/studio_field_help.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> run_studio_command(const Engine& engine, studio::StudioCommand command) {
  if (auto checked = studio_field_help(command); !checked) co_return std::unexpected(std::move(checked.error()));
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto running = (*host)->run_command(std::move(command));
  co_return from_host(co_await std::move(running));
}

async::Task<EngineResult<json::Value>> studio_sound_levels(const Engine& engine, std::vector<std::string> names,
                                                           bool direct, bool alternate) {
  studio::StudioCommand command = studio::command::SampleLevels{std::move(names), alternate};
  if (auto checked = studio_field_help(command); !checked) co_return std::unexpected(std::move(checked.error()));
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  const auto& sources = std::get<studio::command::SampleLevels>(command).sources;
  auto levels = alternate ? (*host)->meter_levels_alt(sources, direct) : (*host)->meter_levels(sources, direct);
  if (levels) co_return std::move(*levels);
  host->reset();
  auto running = run_studio_command(engine, std::move(command));
  co_return co_await std::move(running);
}

}  // namespace corvalith::engine
