// The cloud voice the user chose for text-to-speech; none saved means no
// cloud voice unless a request names one.
#pragma once

#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

struct CloudChoice {
  std::optional<std::string> voice;
  bool operator==(const CloudChoice&) const = default;
};
CORVALITH_JSON_RECORD(CloudChoice);

}  // namespace corvalith::core
