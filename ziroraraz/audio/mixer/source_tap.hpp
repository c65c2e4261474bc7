// A consumer's copy of a source's (or the program mix's) sound: the engine's listener
// buffer, which the mixer holds weakly.
#pragma once

#include <memory>

#include "ziroraraz/source/listener_buffer.hpp"

namespace corvalith::ziroraraz {

using SourceTap = ListenerBuffer;
using SourceTapRef = std::weak_ptr<SourceTap>;

}  // namespace corvalith::ziroraraz
