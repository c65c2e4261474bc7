/*
 * Runs the document's kind ids through read_source_content and compares the resulting spec, or the
 * reason for a refusal, with what is expected. The first test walks the rows of kSourceKinds, so a
 * new row is covered without a change here as long as the shared settings satisfy its reader. The
 * next two feed chosen settings to single ids, and the last asks spec_has_sound about a spec built
 * by hand. The tests share no state.
 */
#include "ziroraraz/graph/source_kinds.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/graph/graph_test_support.hpp"
#include "ziroraraz/graph/source_content.hpp"

namespace corvalith::ziroraraz {
namespace {

// Each id of a row is read as the row's kind, so the list of kinds the Studio shows
// says what the engine makes of them. One settings object satisfies every reader.
TEST(SourceKinds, EveryIdIsReadAsItsRowsKind) {
  // The media settings must stay those of a local file: a media reader may return another kind for
  // a network stream, and the comparison with row.kind would then fail.
  const auto settings = testing::doc(R"({
      "local_file":"/media/clip.mp4", "file":"/media/a.png", "url":"https://example.com/words",
      "capture_mode":"window", "window":"Title:Class:app.exe",
      "playlist":[{"value":"/media/clip.mp4"}], "files":[{"value":"/media/a.png"}]})");
  GraphReadServices services;
  // Answers any title with window 7, so the outcome doesn't hang on which windows are open.
  services.find_window_by_title = [](std::string_view) -> std::optional<std::uint32_t> { return 7; };
  for (const auto& row : kSourceKinds) {
    // The Derived row has neither ids nor a reader, so both sides are true and the loop below runs
    // zero times for it.
    EXPECT_EQ(row.ids.empty(), row.read == nullptr) << "a kind the document names has a reader, and only such a kind";
    for (const auto id : row.ids) {
      const auto read = read_source_content(id, settings, 1280, 720, {}, services);
      // Has to be an ASSERT: the next line reaches into read, which holds no content after a
      // refusal.
      ASSERT_TRUE(read) << id << ": " << read.error();
      EXPECT_EQ(source_kind(read->content), row.kind) << id;
    }
  }
  EXPECT_EQ(read_source_content("mystery_source", settings, 1280, 720, {}, services).error(), "mystery_source");
}

// The kinds of the same family on another system read their own settings into the
// same spec; a setting of the other kind's name is not read.
TEST(SourceKinds, EachSystemsKindOfAFamilyReadsItsOwnSettings) {
  // Sets the fields by name because hidden_apps comes first in the struct. hidden_apps and flags
  // keep their defaults and still count in the comparison.
  const auto screen = [](std::uint32_t index, bool cursor, std::optional<std::string> name = std::nullopt) {
    spec::ScreenCapture d;
    d.screen_index = index;
    d.capture_cursor = cursor;
    d.screen_name = std::move(name);
    return SourceSpec{d};
  };
  struct Case {
    std::string_view id;
    std::string_view settings;
    SourceSpec spec;
  };
  // Several rows carry both systems' setting names with different values, so reading the wrong
  // name shows. xshm_input has screen 1 beside monitor 3 and must give index 1 with no screen
  // name; monitor_capture has monitor 2 beside screen 1 and must give index 2 and "HDMI-1".
  const Case cases[] = {
      {"pulse_input_capture", R"({"device_id":"alsa_input.usb-mic"})", spec::MicrophoneAudio{"alsa_input.usb-mic"}},
      {"pulse_input_capture", R"({})", spec::MicrophoneAudio{"default"}},
      {"alsa_input_capture", R"({"device_id":"default"})", spec::MicrophoneAudio{"default"}},
      {"alsa_input_capture", R"({"device_id":"__custom__","custom_pcm":"pulse"})", spec::MicrophoneAudio{"default"}},
      {"wasapi_input_capture", R"({"device_id":"{0.0.1.00000000}.{4b1a}"})", spec::MicrophoneAudio{"default"}},
      {"pulse_output_capture", R"({"device_id":"default"})", spec::DesktopAudio{}},
      {"pulse_output_capture", R"({"device_id":"alsa_output.pci.monitor"})",
       spec::DesktopAudio{"alsa_output.pci.monitor"}},
      {"wasapi_output_capture", R"({"device_id":"alsa_output.pci.monitor"})", spec::DesktopAudio{}},
      {"v4l2_input", R"({"device_id":"/dev/video2","video_device_id":"Cam","resolution":"1280x720","fps":30})",
       spec::Camera{"/dev/video2", 30, std::make_pair(1280, 720)}},
      {"dshow_input", R"({"video_device_id":"Cam:usb#1","device_id":"/dev/video2"})",
       spec::Camera{"Cam:usb#1", std::nullopt, std::nullopt}},
      {"xshm_input", R"({"screen":1,"show_cursor":false,"monitor":3,"capture_cursor":true,"monitor_id":"HDMI-1"})",
       screen(1, false)},
      {"monitor_capture", R"({"monitor":2,"capture_cursor":false,"screen":1,"show_cursor":true,"monitor_id":"HDMI-1"})",
       screen(2, false, "HDMI-1")},
  };
  for (const auto& c : cases) {
    const auto read = read_source_content(c.id, testing::doc(c.settings), 1280, 720, {}, GraphReadServices{});
    ASSERT_TRUE(read) << c.id << " " << c.settings << ": " << read.error();
    EXPECT_TRUE(read->content == c.spec) << c.id << " " << c.settings;
  }
}

TEST(SourceKinds, AnAlsaDeviceOtherThanTheDefaultIsRefusedWithItsName) {
  // A device can be named in two ways: directly in device_id, or in custom_pcm when device_id is
  // "__custom__".
  for (const auto settings : {R"({"device_id":"hw:1,0"})", R"({"device_id":"__custom__","custom_pcm":"plughw:2"})"}) {
    const auto read = read_source_content("alsa_input_capture", testing::doc(settings), 1280, 720, {}, {});
    ASSERT_FALSE(read) << settings;
    // Compares the reason up to its opening bracket, the part both settings share.
    EXPECT_TRUE(read.error().starts_with("an ALSA microphone other than the default one (")) << read.error();
  }
}

// The kind's row says WhenAsked, so the answer comes from bit 0 of flags: the default 0 gives
// false, 1 gives true.
TEST(SourceKinds, AScreenCaptureGivesSoundWhenItsSpecAsks) {
  spec::ScreenCapture screen;
  EXPECT_FALSE(spec_has_sound(screen));
  screen.flags = 1;
  EXPECT_TRUE(spec_has_sound(screen));
}

}  // namespace
}  // namespace corvalith::ziroraraz
