/*
 * Checks how track numbers become a main mix, extra tracks and names. The first test runs without
 * names and not as a file, the second as a file with fewer names than track numbers.
 */
#include "studio/own_engine/output_tracks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::studio {
namespace {

TEST(OutputTracks, TheFirstCountingTrackIsTheMainMixAndTheRestGoAlongside) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tracks;
    std::uint64_t main;
    std::vector<std::uint64_t> extra;
  };
  // In {0, 3, 9, 2} the 0 and 9 drop out, 3 becomes main mix 2 and 2 becomes extra mix 1.
  const Case cases[] = {
      {"none", {}, 0, {}},
      {"only numbers that don't count", {0, 7, 200}, 0, {}},
      {"track 1", {1}, 0, {}},
      {"out-of-range numbers skipped", {0, 3, 9, 2}, 2, {1}},
      {"all six", {1, 2, 3, 4, 5, 6}, 0, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    ziroraraz::OutputRequest request;
    apply_sound_tracks(request, c.tracks, {}, false);
    EXPECT_EQ(request.main_track, c.main) << c.what;
    EXPECT_EQ(request.extra_tracks, c.extra) << c.what;
    EXPECT_TRUE(request.track_names.empty()) << c.what << ": only a file names its tracks";
  }
}

TEST(OutputTracks, AFileNamesEachTrackByItsNumber) {
  const std::vector<std::string> names{"Everything", "Mic", "Game"};
  ziroraraz::OutputRequest request;
  // Track 5 is mix 4, past the three names, so its name is empty.
  apply_sound_tracks(request, std::vector<std::uint8_t>{3, 1, 5}, names, true);
  EXPECT_EQ(request.track_names, (std::vector<std::string>{"Game", "Everything", ""}));
}

}  // namespace
}  // namespace corvalith::studio
