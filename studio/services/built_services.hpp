// The Studio services this build has, ready for the stage: the slots of the
// services not built yet stay empty, so their sources start nothing.
#pragma once

#include <memory>

#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

[[nodiscard]] std::shared_ptr<const StudioServices> built_studio_services();

}  // namespace corvalith::studio
