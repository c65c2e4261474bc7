// The engine services that capture and the sources provide, filled in at engine
// start: capture devices, picture files and text pictures.
#pragma once

#include <memory>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

// Leaves the services it does not provide as they were.
void fill_source_services(EngineServices& services, std::shared_ptr<TextRenderer> text);

}  // namespace corvalith::ziroraraz
