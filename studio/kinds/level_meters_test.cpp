/*
 * Checks the meter reads with no engine set, the microphone test on a table of devices, and the
 * cache of device kind options. No engine or sound device is needed: the cache test passes in its
 * own look function and a clock it moves by hand.
 */
#include "studio/kinds/level_meters.hpp"

#include <gtest/gtest.h>

#include "studio/kinds/cached_kind_options.hpp"

namespace corvalith::studio {
namespace {

TEST(LevelMeters, NoEngineAnswersNothingRatherThanAnEmptyMap) {
  // The handle is shared by the whole process, so it is cleared here rather than taken to be
  // empty.
  set_meter_engine(nullptr);
  EXPECT_FALSE(read_meter_levels({"Mic"}, false, false));
  EXPECT_FALSE(read_meter_levels({}, true, true));
}

TEST(LevelMeters, MicrophonesAreToldFromCaptureCards) {
  struct Case {
    std::string_view kind, name, device;
    bool has_form;
    std::uint32_t form;
    bool mic;
  };
  // Rows with form 4 show a kind outside the list accepted for its form factor, then refused
  // because the name holds a card word in capitals.
  const Case cases[] = {
      {"wasapi_input_capture", "Desk mic", "alsa_input.usb-Rode", false, 0, true},
      {"wasapi_input_capture", "My CAM LINK 4K", "x", false, 0, false},
      {"pulse_input_capture", "Mic", "alsa_input.usb-Elgato_HD60", false, 0, false},
      {"dshow_input", "Cam audio", "x", true, 4, true},
      {"dshow_input", "HDMI in", "x", true, 4, false},
      {"wasapi_input_capture", "Speakers", "x", true, 1, false},
      {"ffmpeg_source", "Song", "", false, 0, false},
      {"wasapi_input_capture", "\xc3\x89LGATO", "x", false, 0, true},  // É is not E
  };
  for (const auto& c : cases) {
    EXPECT_EQ(looks_like_microphone(c.kind, c.name, c.device, c.has_form, c.form), c.mic) << c.name;
  }
}

TEST(CachedKindOptions, DeviceKindsShareOneLookFor1500Ms) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point t{};
  int looks = 0;
  const KindEntryLook look = [&](std::string_view) -> std::optional<KindOptions> {
    ++looks;
    // The first look finds nothing, so the cache has to hold an absent answer too.
    if (looks == 1) return std::nullopt;
    return KindOptions{new_kind_option("k", "K", "bool")};
  };
  const MonotonicClock now = [&] { return t; };
  EXPECT_FALSE(cached_kind_options("sck_audio_capture", look, now));
  t += std::chrono::milliseconds(1000);
  EXPECT_FALSE(cached_kind_options("sck_audio_capture", look, now)) << "absent is cached too";
  EXPECT_EQ(looks, 1);
  // Now 1600 ms after the first look, past the 1500 ms limit, so a second look is due.
  t += std::chrono::milliseconds(600);
  EXPECT_TRUE(cached_kind_options("sck_audio_capture", look, now));
  EXPECT_EQ(looks, 2);
  // Two calls at the same instant make looks 3 and 4, so this kind isn't cached.
  EXPECT_TRUE(cached_kind_options("wasapi_output_capture", look, now));
  EXPECT_TRUE(cached_kind_options("wasapi_output_capture", look, now));
  EXPECT_EQ(looks, 4) << "a kind that lists no devices is looked at every time";
}

}  // namespace
}  // namespace corvalith::studio
