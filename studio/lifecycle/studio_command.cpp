/*
 * Holds the single definitions of the command's copy, move and destruction, which other files link
 * to, and the JSON form of a transition, with the keys "kind" and "ms".
 */
#include "studio/lifecycle/studio_command.hpp"

#include "base/json/form.hpp"

namespace corvalith::studio {

CORVALITH_JSON_RECORD_FORM(SceneTransitionSpec, "SceneTransition", json::field("kind", &SceneTransitionSpec::kind),
                           json::field("ms", &SceneTransitionSpec::ms))

StudioCommand::StudioCommand() = default;
StudioCommand::StudioCommand(const StudioCommand&) = default;
StudioCommand::StudioCommand(StudioCommand&&) noexcept = default;
StudioCommand& StudioCommand::operator=(const StudioCommand&) = default;
StudioCommand& StudioCommand::operator=(StudioCommand&&) noexcept = default;
StudioCommand::~StudioCommand() = default;

}  // namespace corvalith::studio
