#include "obs/control/scene_audio_only.hpp"

#include <gtest/gtest.h>

namespace corvalith::obs {
namespace {

ObsSceneItem input(std::string name, std::string kind, bool enabled = true) {
  return {.id = 0, .source = std::move(name), .enabled = enabled, .kind = std::move(kind)};
}
ObsSceneItem nested(std::string name, bool enabled = true) {
  return {.id = 0, .source = std::move(name), .enabled = enabled, .kind = std::nullopt};
}

TEST(SceneAudioOnly, OnlyTheTenSoundKindsByteForByte) {
  for (const auto* kind : {"wasapi_input_capture", "wasapi_output_capture", "wasapi_process_output_capture",
                           "coreaudio_input_capture", "coreaudio_output_capture", "pulse_input_capture",
                           "pulse_output_capture", "alsa_input_capture", "jack_output_capture", "sck_audio_capture"}) {
    EXPECT_TRUE(is_audio_capture_kind(kind)) << kind;
  }
  for (const auto* kind :
       {"WASAPI_input_capture", "wasapi_input_capture ", "ffmpeg_source", "", "jack_input_capture"}) {
    EXPECT_FALSE(is_audio_capture_kind(kind)) << kind;
  }
}

TEST(SceneAudioOnly, WalksEnabledItemsThroughNestedScenesOnce) {
  const ObsSceneList list{
      .current = std::nullopt,
      .scenes = {
          {"Sound", {input("Mic", "wasapi_input_capture"), input("Desktop", "wasapi_output_capture")}},
          {"Blank", {input("Cam", "dshow_input", false)}},
          {"Live", {input("Mic", "wasapi_input_capture"), input("Logo", "image_source")}},
          {"A", {nested("B"), input("Mic", "wasapi_input_capture")}},
          {"B", {nested("A"), input("Desktop", "wasapi_output_capture")}},
          {"Outer", {nested("Live")}},
          {"OffNest", {nested("Live", false)}},
          {"Grouped", {nested("Not a scene")}},
      }};
  struct Case {
    const char* scene;
    AudioOnly want;
  };
  for (const auto& c : {Case{"Sound", AudioOnly::Yes}, Case{"Blank", AudioOnly::Yes}, Case{"Live", AudioOnly::No},
                        Case{"A", AudioOnly::Yes}, Case{"Outer", AudioOnly::No}, Case{"OffNest", AudioOnly::Yes},
                        Case{"Grouped", AudioOnly::No}, Case{"sound", AudioOnly::NoSuchScene},
                        Case{"Nowhere", AudioOnly::NoSuchScene}}) {
    EXPECT_EQ(scene_list_is_audio_only(list, c.scene), c.want) << c.scene;
  }
}

}  // namespace
}  // namespace corvalith::obs
