/*
 * Tries the domain proof check on one answer that passes and three that each break a single
 * condition: the proof's type, the body's type or the status.
 */
#include "engine/tips/tip_page_domain.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

TEST(TipPageDomain, NeedsProofOnlyFor409WithAnObjectProof) {
  auto v = [](std::string_view t) { return json::parse_value(t).value(); };
  EXPECT_TRUE(custom_domain_needs_proof(409, v(R"({"proof":{"txt":"x"}})")));
  EXPECT_FALSE(custom_domain_needs_proof(409, v(R"({"proof":"x"})")));
  EXPECT_FALSE(custom_domain_needs_proof(409, v(R"([{"proof":{}}])")));
  EXPECT_FALSE(custom_domain_needs_proof(400, v(R"({"proof":{}})")));
}
}  // namespace
}  // namespace corvalith::engine
