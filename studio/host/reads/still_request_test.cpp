/*
 * Checks how a command becomes a still request and how finished stills are kept and handed out
 * again. The request tests run screen and device commands through still_request and compare width,
 * capture kind and target. The cache tests pass their own time points, counted from a fixed t0, so
 * expiry is tested without waiting. Keys come from still_key_of or are written out directly, and
 * cached_still runs on a runtime with one worker, which that test shuts down at its end.
 */
#include "studio/host/reads/still_request.hpp"

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "studio/host/reads/still_cache.hpp"

namespace corvalith::studio {
namespace {

TEST(StillRequest, TheWidthIsHeldTo64To320) {
  struct Case { std::uint32_t asked, want; };
  // The cases stand on each bound and on both sides of it: 10 rises to 64, 65 stays, 4000 falls to
  // 320. The largest 32-bit value would come out as 64 if the width passed through a signed type
  // on its way.
  constexpr Case kCases[] = {{0, 64}, {10, 64}, {64, 64}, {65, 65}, {200, 200}, {320, 320}, {4000, 320}, {0xFFFFFFFFU, 320}};
  for (const auto& c : kCases) {
    EXPECT_EQ(still_request(command::ScreenStill{1, c.asked, false, false}).width, c.want) << c.asked;
  }
}

TEST(StillRequest, AScreenStillIsADisplayOrAWindowCapture) {
  // The third field of the command picks a window over a display, and the fourth is carried into
  // the request as fresh.
  const auto display = still_request(command::ScreenStill{2, 100, false, true});
  EXPECT_EQ(display.kind, "screen_capture");
  EXPECT_EQ(display.key, "display");
  EXPECT_EQ(display.value, json::Value(2));
  EXPECT_EQ(display.target, StillTarget(still::Screen{2}));
  EXPECT_TRUE(display.fresh);
  const auto window = still_request(command::ScreenStill{77, 100, true, false});
  EXPECT_EQ(window.kind, "window_capture");
  EXPECT_EQ(window.key, "window");
  EXPECT_EQ(window.target, StillTarget(still::Window{77}));
}

TEST(StillRequest, ADeviceStillsTargetFollowsItsKeyKindAndValue) {
  struct Case {
    const char* kind;
    const char* key;
    json::Value value;
    std::optional<StillTarget> want;
  };
  // Under a window or display key a number sets the target, even for v4l2_input. It must be a
  // whole number that fits 32 unsigned bits: 4294967295 is the last one taken, while -1, 1.5 and
  // 4294967296 give no request. Text makes a target only as a device_id that is not blank.
  const Case cases[] = {
      {"window_capture", "window", json::Value(5), still::Window{5}},
      {"v4l2_input", "window", json::Value(6), still::Window{6}},
      {"window_capture", "window", json::Value("Firefox"), std::nullopt},  // the text rule is for devices only
      {"monitor_capture", "monitor_id", json::Value(1), still::Screen{1}},
      {"v4l2_input", "display", json::Value(3), still::Screen{3}},
      {"xshm_input", "screen", json::Value(0), still::Screen{0}},
      {"screen_capture", "display", json::Value(-1), std::nullopt},
      {"screen_capture", "display", json::Value(1.5), std::nullopt},
      {"screen_capture", "display", json::Value(4294967296LL), std::nullopt},
      {"screen_capture", "display", json::Value(4294967295LL), still::Screen{4294967295U}},
      {"monitor_capture", "device", json::Value("HDMI-1"), std::nullopt},
      {"v4l2_input", "device_id", json::Value("  /dev/video0 "), still::Named{"/dev/video0"}},
      {"v4l2_input", "device_id", json::Value("   "), std::nullopt},
      {"v4l2_input", "device_id", json::Value(7), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = still_request(command::DeviceStill{c.kind, c.key, c.value, 10, false});
    // The assertion stops at the first mismatch, since the lines below read both optionals and one
    // of them would be empty.
    ASSERT_EQ(r.has_value(), c.want.has_value()) << c.kind << " " << c.key;
    if (!r) continue;
    EXPECT_EQ(r->target, *c.want) << c.kind << " " << c.key;
    // The asked width of 10 is raised to 64, so device stills share the lower bound of screen
    // stills.
    EXPECT_EQ(r->width, 64U);
    // For the padded path the target is trimmed to /dev/video0 while the value keeps its blanks.
    EXPECT_EQ(r->value, c.value) << "the value travels as sent";
  }
}

TEST(StillCache, ADisplayStillIsReusedAtItsOwnWidthForFifteenSeconds) {
  StillCache cache;
  const auto t0 = StillClock::time_point{} + std::chrono::hours(1);
  const auto key = still_key_of(still_request(command::ScreenStill{0, 200, false, false}));
  keep_still(cache, key, json::Value{{"image", "a"}}, t0);
  EXPECT_EQ(look_up_still(cache, key, t0 + std::chrono::seconds(14)), json::Value({{"image", "a"}}));
  // The width is part of a display's key, so a still kept at 200 doesn't answer a request for 100.
  const auto other_width = still_key_of(still_request(command::ScreenStill{0, 100, false, false}));
  EXPECT_FALSE(look_up_still(cache, other_width, t0));
  const auto window = still_key_of(still_request(command::ScreenStill{0, 200, true, false}));
  EXPECT_FALSE(look_up_still(cache, window, t0)) << "window 0 is not display 0";
  // An age of exactly kStillReuse is already too old. No clean-up is called here, so the lookups
  // themselves must drop the expired entry.
  EXPECT_FALSE(look_up_still(cache, key, t0 + kStillReuse));
  EXPECT_TRUE(cache.entries.empty()) << "the old entry went";
}

// A device still is answered again only while its device is listed; an unplugged
// camera's still goes, and a listing that fails counts as unplugged.
TEST(StillCache, ACachedDeviceStillNeedsItsDeviceStillThere) {
  async::Runtime runtime({.workers = 1});
  auto cache = std::make_shared<StillCache>();
  const auto t0 = StillClock::time_point{} + std::chrono::hours(1);
  const StillKey cam = still_key::Device{"/dev/video0"};
  // A display's key carries a width and a device's key does not, so one kept camera still serves
  // each width asked.
  const StillKey display = still_key::Display{0, 240};
  keep_still(*cache, cam, json::Value{{"image", "cam"}}, t0);
  keep_still(*cache, display, json::Value{{"image", "screen"}}, t0);
  std::vector<std::string> asked;
  // The list of asked names shows whether the device check ran at all, which the returned still
  // alone could not tell.
  auto plugged = [&asked](const std::string& d) { asked.push_back(d); return true; };
  auto there = async::block_on(runtime.executor(), cached_still(cache, cam, plugged, t0));
  // The outer result says that the task gave an answer, the inner one whether there was a still.
  // An unplugged or failing device therefore passes the outer check and is empty inside.
  ASSERT_TRUE(there);
  EXPECT_EQ(*there, json::Value({{"image", "cam"}}));
  EXPECT_EQ(asked, std::vector<std::string>{"/dev/video0"});
  auto screen = async::block_on(runtime.executor(), cached_still(cache, display, plugged, t0));
  EXPECT_EQ(*screen, json::Value({{"image", "screen"}}));
  EXPECT_EQ(asked.size(), 1U) << "a display is not listed first";

  auto unplugged = async::block_on(runtime.executor(), cached_still(cache, cam, [](const std::string&) { return false; }, t0));
  ASSERT_TRUE(unplugged);
  EXPECT_FALSE(*unplugged);
  EXPECT_FALSE(look_up_still(*cache, cam, t0)) << "dropped, so the next request takes a new still";

  // The unplugged case dropped the entry. Without putting it back, the failing check would meet an
  // empty cache and the test would pass for the wrong reason.
  keep_still(*cache, cam, json::Value{{"image", "cam"}}, t0);
  auto failing = [](const std::string&) -> bool { throw std::runtime_error("no listing"); };
  auto failed = async::block_on(runtime.executor(), cached_still(cache, cam, failing, t0));
  ASSERT_TRUE(failed);
  EXPECT_FALSE(*failed);
  EXPECT_FALSE(look_up_still(*cache, cam, t0));
  runtime.shutdown();
}

}  // namespace
}  // namespace corvalith::studio
