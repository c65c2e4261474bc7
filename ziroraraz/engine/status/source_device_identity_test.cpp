/*
 * Checks the camera text, the device comparison and the sound device lookup, the first two with
 * tables of cases. Small lambdas build the specs from the fields under test, so a row shows
 * whether a difference in that field counts.
 */
#include "ziroraraz/engine/status/source_device_identity.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/audio/devices/sound_input_pulls.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(SourceDeviceIdentity, CameraIds) {
  // The first two rows end in the same text, which is how a path behind a friendly name matches
  // the same path behind the prefix. The last row has neither the mark nor an "@", so its capitals
  // stay.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"HD Cam:\\\\?\\USB#VID_046D", "\\\\?\\usb#vid_046d"},
      {"@DEVICE_PNP_\\\\?\\USB#VID_046D", "\\\\?\\usb#vid_046d"},
      {"@Device_SW_{ABC}", "@device_sw_{abc}"},
      {"HD Cam:\\\\", "HD Cam:\\\\"},  // nothing after the mark: not cut
      {"@Cam:\\\\", "@cam:\\\\"},      // falls through to the "@" rule
      {"Integrated Camera", "Integrated Camera"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_camera_id(c.in), c.out) << c.in;
}

TEST(SourceDeviceIdentity, SameDevice) {
  // The cursor setting is a parameter so that a row can change it and show that the device still
  // counts as the same.
  const auto screen = [](std::optional<std::string> name, std::uint32_t index, bool cursor) {
    return std::optional<SourceSpec>(spec::ScreenCapture{{}, std::move(name), index, 0, cursor});
  };
  const auto window = [](std::uint32_t w, bool cursor) {
    return std::optional<SourceSpec>(spec::WindowCapture{"app", "title", w, cursor});
  };
  const auto camera = [](std::string d, std::optional<std::uint32_t> fps) {
    return std::optional<SourceSpec>(spec::Camera{std::move(d), fps, std::nullopt});
  };
  const std::optional<SourceSpec> none;
  // Rows three to six cover screens: equal names beat different numbers, different names beat
  // equal numbers, and with one name absent the numbers decide (2 and 2 match, 2 and 1 don't). The
  // first camera row also sets 30 against no frame rate, and its paths match once lower-cased. The
  // last row pairs two kinds with the same text "m1", which full equality tells apart.
  struct Case {
    std::optional<SourceSpec> a, b;
    bool same;
  } cases[] = {
      {none, none, true},
      {none, screen("A", 0, true), false},
      {screen("A", 0, true), screen("A", 3, false), true},
      {screen("A", 0, true), screen("B", 0, true), false},
      {screen(std::nullopt, 2, true), screen("A", 2, true), true},
      {screen(std::nullopt, 2, true), screen("A", 1, true), false},
      {window(5, true), window(5, false), true},
      {window(5, true), window(6, true), false},
      {camera("Cam:\\\\?\\USB#1", 30), camera("Other name:\\\\?\\usb#1", std::nullopt), true},
      {camera("Cam A", 30), camera("Cam B", 30), false},
      {SourceSpec(spec::MicrophoneAudio{"m1"}), SourceSpec(spec::MicrophoneAudio{"m1"}), true},
      {SourceSpec(spec::MicrophoneAudio{"m1"}), SourceSpec(spec::MicrophoneAudio{"m2"}), false},
      {SourceSpec(spec::MicrophoneAudio{"m1"}), camera("m1", std::nullopt), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(same_device_spec(cases[i].a, cases[i].b), cases[i].same) << "case " << i;
  }
}

TEST(SourceDeviceIdentity, TheSoundDeviceADesktopCaptureHears) {
  using Found = std::optional<CaptureSoundDevice>;
  const Found follows = CaptureSoundDevice{"default", true};
  const std::optional<SourceSpec> desktop = SourceSpec{spec::DesktopAudio{}};
  spec::ScreenCapture with_sound;
  // Any value other than 0 would do: capture_sound_device only compares flags with 0.
  with_sound.flags = 1;
  // Without an input there are no settings to read, so the answer is the system's default.
  EXPECT_EQ(capture_sound_device(true, nullptr, desktop), follows);
  EXPECT_EQ(capture_sound_device(true, nullptr, SourceSpec{with_sound}), follows);
  EXPECT_EQ(capture_sound_device(true, nullptr, SourceSpec{spec::ScreenCapture{}}), std::nullopt) << "no sound with it";
  EXPECT_EQ(capture_sound_device(false, nullptr, desktop), std::nullopt) << "not opened as a capture";
  EXPECT_EQ(capture_sound_device(true, nullptr, std::nullopt), std::nullopt);

  // These settings aren't a Device, so the capture follows the default although an input exists.
  HealingSoundInput whole(sound_target::Desktop{}, std::nullopt, nullptr);
  EXPECT_EQ(capture_sound_device(true, &whole, desktop), follows);
  HealingSoundInput chosen(sound_target::Device{"alsa_input.usb-mic"}, std::nullopt, nullptr);
  EXPECT_EQ(capture_sound_device(true, &chosen, desktop), Found(CaptureSoundDevice{"alsa_input.usb-mic", false}));
  // The name is the same as when following the default, but the flag is false: a Device setting
  // with an empty id still counts as a chosen device.
  HealingSoundInput unnamed(sound_target::Device{""}, std::nullopt, nullptr);
  EXPECT_EQ(capture_sound_device(true, &unnamed, desktop), Found(CaptureSoundDevice{"default", false}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
