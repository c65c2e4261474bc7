// How a pushed destination retries once the Studio's reconnect settings are
// read over its own: the Studio's tries, its wait unless the destination set
// its own first wait, and without end when reconnecting is off or unknown.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/golive_tasks/reach/push_target.hpp"

namespace corvalith::engine {
namespace {

constexpr std::uint32_t kEndless = std::numeric_limits<std::uint32_t>::max();

TEST(PushRetry, TheStudiosReconnectSettingsDecideTheTriesAndTheFirstWait) {
  golive::Advanced advanced;
  advanced.per["own"] = golive::DestAdvanced{.first_retry_s = 5, .max_retry_s = 40};
  advanced.per["one"] = golive::DestAdvanced{.first_retry_s = 1, .max_retry_s = 20};
  auto settings = [](bool on, std::uint32_t every, std::uint32_t tries) {
    studio::StudioSettings s;
    s.reconnect = on;
    s.reconnect_every_s = every;
    s.reconnect_tries = tries;
    return studio::HostResult<studio::StudioSettings>(s);
  };
  struct Case {
    const char* id;
    studio::HostResult<studio::StudioSettings> settings;
    RetryChoice want;
  };
  const Case cases[] = {
      {"plain", settings(true, 4, 12), {4, 30, 12}},
      {"plain", settings(true, 0, 12), {1, 30, 12}},
      {"own", settings(true, 4, 12), {5, 40, 12}},
      {"one", settings(true, 4, 12), {4, 20, 12}},
      {"own", settings(false, 4, 12), {1, 30, kEndless}},
      {"plain", std::unexpected(std::string("The Studio didn't answer in time.")), {1, 30, kEndless}},
  };
  for (const auto& c : cases) {
    const auto got = with_studio_reconnect(destination_retry_policy(advanced, c.id), advanced, c.id, c.settings);
    EXPECT_EQ(got.first_wait_s, c.want.first_wait_s) << c.id;
    EXPECT_EQ(got.max_wait_s, c.want.max_wait_s) << c.id;
    EXPECT_EQ(got.tries, c.want.tries) << c.id;
  }
}

}  // namespace
}  // namespace corvalith::engine
