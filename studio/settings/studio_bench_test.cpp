/*
 * Parses a benchmark document that leaves out host_sig, among other members, and expects a failed
 * read whose error text names it.
 */
#include "studio/settings/studio_bench.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

TEST(StudioBench, EveryMeasureIsRequired) {
  auto bench = json::from_text<PersistedStudioBench>(R"({"encoder_id":"x","max_mpx_s":2,"measured_at":1})");
  ASSERT_FALSE(bench);
  EXPECT_NE(json::to_text(bench.error()).find("host_sig"), std::string::npos);
}

}  // namespace
}  // namespace corvalith::studio
