/*
 * Checks the cutting of addresses and the refusals of a removal with tables of cases, using small
 * configurations built in the test. The removal cases start with one destination per picture, then
 * add a platform's destination to show both how it frees another for removal and that it can't be
 * removed itself.
 */
#include "golive/destination_edits.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

TEST(DestinationEditsTest, HostPartIsTheTextBetweenSchemeAndPath) {
  // Longer than the limit of 80, so the last case shows the cut.
  const std::string long_host(100, 'h');
  // An address with nothing between "://" and the path gives no host, and neither does one without
  // a scheme, even if it looks like a host and port.
  const struct {
    std::string url;
    std::optional<std::string> host;
  } cases[] = {
      {" srt://me@host:9000?latency=1 ", "me@host:9000"},
      {"rist://host:5000/x", "host:5000"},
      {"srt://", std::nullopt},
      {"srt:///path", std::nullopt},
      {"host:9000", std::nullopt},
      {"srt://" + long_host, std::string(80, 'h')},
  };
  for (const auto& c : cases) EXPECT_EQ(address_host_part(c.url), c.host) << c.url;
}

TEST(DestinationEditsTest, RemovalJudgesOnlyThePictureTheDestinationSends) {
  DestinationConfig main{.id = "c_m", .kind = DestinationKind::Custom, .enabled = true};
  DestinationConfig vertical{.id = "c_v", .kind = DestinationKind::Custom, .enabled = true,
                             .canvas = DestinationCanvas::Vertical};
  const GoLiveConfig config{.destinations = {main, vertical}};
  // Each destination is alone on its picture, so it is refused exactly when that picture is live;
  // the other picture's flag makes no difference. The accepted results are positions in the list.
  const struct {
    std::string_view id;
    bool main_live;
    bool vertical_live;
    std::expected<std::size_t, RemovalRefusal> result;
  } cases[] = {
      {"c_m", false, true, 0U},
      {"c_m", true, false, std::unexpected(RemovalRefusal::LastSending)},
      {"c_v", true, false, 1U},
      {"c_v", false, true, std::unexpected(RemovalRefusal::LastSending)},
      {"c_x", false, false, std::unexpected(RemovalRefusal::NotFound)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_destination_removal(config, c.id, c.main_live, c.vertical_live), c.result) << c.id;
  }
  GoLiveConfig two = config;
  // This entry leaves its canvas at the default, as "c_m" does, so the two share a picture and
  // "c_m" is no longer the last on it.
  two.destinations.push_back(DestinationConfig{.id = "twitch", .kind = DestinationKind::Twitch, .enabled = true});
  EXPECT_EQ(check_destination_removal(two, "c_m", true, true), 0U) << "another destination sends the main picture";
  // Nothing is live here, which shows that the kind alone is enough for the refusal.
  EXPECT_EQ(check_destination_removal(two, "twitch", false, false), std::unexpected(RemovalRefusal::Platform));
}

}  // namespace
}  // namespace corvalith::golive
