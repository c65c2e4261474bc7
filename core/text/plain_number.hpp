// Numbers in messages for people: the shortest decimal that reads back to
// the same value, never with an exponent, whole numbers without a fraction.
#pragma once

#include <string>

namespace corvalith::core {

// "0", "0.25", "-0.2", "86400", "1000000000000000000000".
std::string plain_decimal(double x);

}  // namespace corvalith::core
