#include "studio/host/studio_host.hpp"

namespace corvalith::studio {

// Out of line, so that the table of the operations and their "not here"
// answers are compiled here once, not in every file that makes a host.
StudioHost::~StudioHost() = default;

}  // namespace corvalith::studio
