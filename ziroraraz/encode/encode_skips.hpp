// How many pictures the outputs' encoders have left out in this process, ever: the
// frame sets the growth against its own timing to tell why frames were lost.
#pragma once

#include <cstdint>

namespace corvalith::ziroraraz {

void count_encode_skips(std::uint64_t pictures);
[[nodiscard]] std::uint64_t encode_skipped_count();

}  // namespace corvalith::ziroraraz
