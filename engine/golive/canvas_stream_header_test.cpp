/*
 * Builds the hubs of each case in a new GoLiveState and checks which one canvas_stream_header
 * chose. The nonzero widths within a case all differ, so the width of the answer tells the hub.
 */
#include "engine/golive/canvas_stream_header.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace corvalith::engine {
namespace {

// Hubs by name, each live with a picture of that width (0: live with no header yet) or not live.
struct HubCase {
  std::string name;
  bool vertical;
  std::optional<double> width;  // none: not live
};

struct Case {
  const char* what;
  std::vector<HubCase> hubs;
  bool vertical;
  // None when the chosen hub has no width to tell.
  std::optional<std::uint32_t> want_width;
};

TEST(CanvasStreamHeader, ThePictureIsDescribedByItsBestLiveHub) {
  // In the fourth case g0 is live without a header and ends the scan, so g720 with its 1280 is
  // passed by and the lighter stream's 854 is the answer.
  const Case cases[] = {
      {"own hub live wins over a custom group",
       {{"main", false, 1920}, {"g720", false, 1280}}, false, 1920},
      {"a live custom group of the picture",
       {{"main", false, std::nullopt}, {"g720", false, 1280}, {"v", true, 1080}}, false, 1280},
      {"only the lighter stream: the scan skips it, then it is asked",
       {{"main", false, std::nullopt}, {"light", false, 854}}, false, 854},
      {"the first live hub has no header yet: the lighter stream next",
       {{"main", false, std::nullopt}, {"g0", false, 0}, {"g720", false, 1280}, {"light", false, 854}}, false, 854},
      {"vertical with nothing live: its own, empty",
       {{"vertical", true, std::nullopt}, {"main", false, 1920}}, true, std::nullopt},
      {"vertical: the first live hub without a header ends it at the own hub",
       {{"vertical", true, std::nullopt}, {"v0", true, 0}, {"v720", true, 720}}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    GoLiveState state;
    for (const auto& h : c.hubs) {
      auto hub = get_or_create_hub(state, h.name, h.vertical);
      // The hub has been created by now, so it is listed but not live.
      if (!h.width) continue;
      golive::hub_begin_stream(*hub);
      // Width 0 skips the metadata, leaving a live hub that has_stream_header turns down.
      if (*h.width > 0) golive::hub_set_metadata(*hub, golive::StreamMetadata{.width = *h.width, .height = 720.0});
    }
    const auto hubs = list_hubs(state);
    const auto own = get_or_create_hub(state, c.vertical ? "vertical" : "main", c.vertical);
    // allow_light follows `vertical`, so in the main picture's cases the scan skips "light" and
    // the later step asks it.
    const auto header = canvas_stream_header(hubs, state, *own, c.vertical, c.vertical);
    EXPECT_EQ(header.width, c.want_width) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::engine
