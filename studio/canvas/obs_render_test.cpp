// A collection OBS Studio 29 wrote (nested scenes with bounds, a group, a hidden
// text, filters) composed by the Studio's engine and by OBS itself: OBS's own render
// of the scene (GetSourceScreenshot) and the engine's frame read back agree within a
// tolerance. OBS runs once; where it can't start here the test says so and skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/text/base64.hpp"
#include "studio/document/collection_check.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/obs_peer_run.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {
namespace {

using testing::obs_fixture_text;
using testing::source_root;

TEST(ObsRender, TheEngineComposesWhatObsRendersForTheSameCollection) {
  std::string why;
  const auto report = testing::obs_peer_report(source_root() + "/studio/testing/obs29_collection.json",
                                               "--screenshot Main", why);
  if (!report) {
    if (!why.empty()) GTEST_SKIP() << why;
    return;
  }
  const auto& shot = (*report)["screenshots"]["Main"];
  const auto obs = base::decode_base64(shot["rgb"].get<std::string>());
  ASSERT_TRUE(obs.has_value());
  const std::uint32_t width = shot["width"], height = shot["height"];
  ASSERT_EQ(obs->size(), std::size_t{width} * height * 3);

  // Opened as the Studio opens a collection: groups OBS keeps apart move into "sources".
  auto document = read_collection(obs_fixture_text());
  ASSERT_TRUE(document) << document.error().text;
  auto stage = std::make_unique<Stage>(std::move(*document), Canvas{width, height, 30}, StageServices{});
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  const auto ours = (*engine)->program_picture();
  ASSERT_TRUE(ours) << ziroraraz::engine_error_text(ours.error());
  ASSERT_EQ(ours->width, width);
  ASSERT_EQ(ours->height, height);

  // Every pixel of a grid off the boxes' edges, within 24 of OBS on each channel.
  int compared = 0, differing = 0;
  std::string first_differences;
  for (std::uint32_t y = 10; y < height; y += 20) {
    for (std::uint32_t x = 10; x < width; x += 20) {
      const auto* o = reinterpret_cast<const unsigned char*>(obs->data()) + (std::size_t{y} * width + x) * 3;
      const auto* e = ours->bytes.data() + (std::size_t{y} * width + x) * 4;
      ++compared;
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && std::abs(int{o[k]} - int{e[k]}) <= 24;
      if (same) continue;
      ++differing;
      if (differing <= 8)
        first_differences += " (" + std::to_string(x) + "," + std::to_string(y) + ": obs " + std::to_string(o[0]) +
                             "/" + std::to_string(o[1]) + "/" + std::to_string(o[2]) + " ours " +
                             std::to_string(e[0]) + "/" + std::to_string(e[1]) + "/" + std::to_string(e[2]) + ")";
    }
  }
  EXPECT_EQ(differing, 0) << differing << " of " << compared << " pixels differ:" << first_differences;
}

}  // namespace
}  // namespace corvalith::studio
