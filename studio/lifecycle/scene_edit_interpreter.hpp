// Runs one Studio command against the open scene collection on the window's thread
// and answers a JSON value or the error text of the operation that refused it, word
// for word. It saves nothing and records no history: the edit task around it does.
#pragma once

#include <expected>
#include <string>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::studio {

using EditAnswer = std::expected<json::Value, std::string>;

[[nodiscard]] EditAnswer apply_studio_edit(Stage& stage, StudioCommand command);

}  // namespace corvalith::studio
