// The relay's answers about a tip page's own domain.
#pragma once

#include <cstdint>

#include "base/json/value.hpp"

namespace corvalith::engine {

// The answer when the domain still needs its ownership proof: 409 with an
// object body whose "proof" is an object.
[[nodiscard]] bool custom_domain_needs_proof(std::uint16_t status, const json::Value& body);

}  // namespace corvalith::engine
