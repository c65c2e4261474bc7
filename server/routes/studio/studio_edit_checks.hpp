// The field checks of the scene and item edits, made before a command goes to
// the Studio: the first field that breaks its rule gives its help text, which the
// route answers as 400 "invalid". Commands without checks of their own pass.
#pragma once

#include <optional>
#include <string>

#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::server {

[[nodiscard]] std::optional<std::string> studio_edit_fault(const studio::StudioCommand& command);

}  // namespace corvalith::server
