// How many files the process may hold open, raised at the server's start: the
// usual soft limit (1,024) is far below the hard one, and a server that runs
// out of descriptors stops answering everyone.
#pragma once

#include <cstdint>

namespace corvalith::server {

// Raises the soft limit on open files to the hard one when it can; the soft
// limit in force afterwards.
std::uint64_t raise_descriptor_limit();

}  // namespace corvalith::server
