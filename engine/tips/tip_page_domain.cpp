/*
 * Checks the status first and the body's shape second, so a body that isn't an object never
 * reaches the member lookup.
 */
#include "engine/tips/tip_page_domain.hpp"

namespace corvalith::engine {

bool custom_domain_needs_proof(std::uint16_t status, const json::Value& body) {
  if (status != 409 || !body.is_object()) return false;
  auto it = body.find("proof");
  return it != body.end() && it->is_object();
}

}  // namespace corvalith::engine
