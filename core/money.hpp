// An amount of money: whole minor units of one currency, never a float.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

struct Money {
  std::int64_t minor = 0;  // in the currency's smallest unit (cents, yen, fils)
  std::string currency;    // ISO 4217 code as the platform gave it
  bool operator==(const Money&) const = default;
};
CORVALITH_JSON_RECORD(Money);

}  // namespace corvalith::core
