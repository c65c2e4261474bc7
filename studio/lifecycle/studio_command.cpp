#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::studio {

StudioCommand::StudioCommand() = default;
StudioCommand::StudioCommand(const StudioCommand&) = default;
StudioCommand::StudioCommand(StudioCommand&&) noexcept = default;
StudioCommand& StudioCommand::operator=(const StudioCommand&) = default;
StudioCommand& StudioCommand::operator=(StudioCommand&&) noexcept = default;
StudioCommand::~StudioCommand() = default;

}  // namespace corvalith::studio
