// A collection becoming the open Stage: its sources list repaired, its transitions
// brought to the Studio's form, a first scene under the default name when it has no
// scene of the main canvas, and the first scene of the main canvas on the program
// when its program scene names none. The engine isn't started here.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// The only failure is the first scene's: its name taken, by a vertical scene say.
[[nodiscard]] std::expected<std::unique_ptr<Stage>, std::string> open_stage(json::Value document, Canvas canvas,
                                                                            StageServices services,
                                                                            std::string_view default_scene);

}  // namespace corvalith::studio
