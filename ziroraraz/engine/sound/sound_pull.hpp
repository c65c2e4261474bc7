// A source's sound on its way to the pump: called for every block ready since the
// last call, only on the pump's thread.
#pragma once

#include <functional>
#include <vector>

namespace corvalith::ziroraraz {

struct CapturedSound;  // audio/hand_over_slots.hpp

using SoundPull = std::function<std::vector<CapturedSound>()>;

}  // namespace corvalith::ziroraraz
