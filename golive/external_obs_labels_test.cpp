/*
 * Runs both labelling functions over tables of inputs and expected results. The first table covers
 * the service kind, missing or non-text names and the length cut; the second covers which rule
 * wins when host and name disagree or one of them tells nothing.
 */
#include "golive/external_obs_labels.hpp"

#include <gtest/gtest.h>

#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

TEST(ObsStreamServiceLabel, ACommonServiceByItsNameElseACustomServer) {
  const std::string fifty(50, 'x');
  // The kind is matched exactly, so "RTMP_COMMON" falls back to the custom label. In the row of 39
  // x's and two accented letters, the 41 characters are cut to 40, which leaves the first accented
  // letter whole.
  const struct {
    const char* kind;
    json::Value settings;
    std::string want;
  } cases[] = {
      {"rtmp_common", json::Value{{"service", "Twitch"}, {"key", "live_1"}}, "Twitch"},
      {"rtmp_common", json::Value{{"service", fifty}}, std::string(40, 'x')},
      // Characters, not bytes: a cut never splits one.
      {"rtmp_common", json::Value{{"service", std::string(45, 'x') + "\u00e9"}}, std::string(40, 'x')},
      {"rtmp_common", json::Value{{"service", std::string(39, 'x') + "\u00e9\u00e9"}}, std::string(39, 'x') + "\u00e9"},
      {"rtmp_common", json::Value{{"server", "auto"}}, "a custom server"},
      {"rtmp_common", json::Value{{"service", 5}}, "a custom server"},
      {"rtmp_custom", json::Value{{"service", "Twitch"}}, "a custom server"},
      {"RTMP_COMMON", json::Value{{"service", "Twitch"}}, "a custom server"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(obs_stream_service_label({c.kind, c.settings}), c.want) << c.kind << " " << c.settings;
  }
}

TEST(PlatformOfServerUrl, TheHostDecidesBeforeTheName) {
  using P = core::Platform;
  // Rows with a conflicting name prove the precedence: "Kick backup" and "YouTube" both lose to a
  // Twitch host. An unrecognised host such as "rtmp.example.com" doesn't end the search, so the
  // name still decides there.
  const struct {
    std::optional<std::string> host;
    const char* name;
    std::optional<P> want;
  } cases[] = {
      {"fa723fc1b171.global-contribute.live-video.net", "", P::Kick},  // Kick's ingest on the shared domain
      {"ingest.global-contribute.live-video.net", "Kick backup", P::Twitch},
      {"a.rtmp.youtube.com", "", P::Youtube},
      {"youtube.com", "", P::Youtube},
      {"notyoutube.com", "", std::nullopt},
      {"live.twitch.tv", "YouTube", P::Twitch},
      {"twitch.tv", "", std::nullopt},  // only its subdomains stream
      {"stream.kick.example", "", P::Kick},
      {"rtmp.example.com", "My TWITCH relay", P::Twitch},
      {std::nullopt, "YouTube Shorts", P::Youtube},
      {std::nullopt, "twitch and youtube", P::Twitch},
      {std::nullopt, "KICK", P::Kick},
      {std::nullopt, "TikTok", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform_of_server_url(c.host, c.name), c.want) << c.host.value_or("-") << " " << c.name;
  }
}

}  // namespace
}  // namespace corvalith::golive
