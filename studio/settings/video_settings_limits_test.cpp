/*
 * Runs the settings check on defaults with one or two members changed and compares the exact rule
 * sentence, with an empty string standing for a pass. The first test covers the separate members
 * and the order of the rules, the second the shortcut map. Many cases sit on a limit or one step
 * past it, so a shifted bound or a reworded sentence shows up here.
 */
#include "studio/settings/video_settings_limits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace corvalith::studio {
namespace {

TEST(VideoSettingsLimits, TheFirstBrokenRuleIsTheAnswer) {
  struct Case {
    std::function<void(StudioSettings&)> change;
    std::string want;  // empty: passes
  };
  // The first case changes nothing and so proves that the defaults pass. The edges include 499 and
  // 60000 for the bitrate, 129 characters for an encoder id against the limit of 128, and 1279 as
  // an odd width. Tracks {1, 7} fail on one bad number, and an empty list fails with the same
  // sentence.
  const Case cases[] = {
      {[](StudioSettings&) {}, ""},
      {[](StudioSettings& s) { s.fps = 29; }, "fps: 24, 25, 30, 48, 50, 60 or 120."},
      {[](StudioSettings& s) { s.fps = 120; }, ""},
      {[](StudioSettings& s) {
         // A rate of 25 is allowed by itself, so it is the pairing with fps_ntsc that fails.
         s.fps = 25;
         s.fps_ntsc = true;
       },
       "fps_ntsc: only for 24 (23.976), 30 (29.97) or 60 (59.94)."},
      {[](StudioSettings& s) {
         // Two rules are broken at once; encoder is tested before fps, so its sentence must win.
         s.encoder = "gpu";
         s.fps = 29;
       },
       "encoder: hardware or software."},
      {[](StudioSettings& s) { s.twitch_vod_track = 1; }, "twitch_vod_track: 0 (off) or an audio track from 2 to 6."},
      {[](StudioSettings& s) { s.twitch_vod_track = 6; }, ""},
      {[](StudioSettings& s) { s.video_kbps = 499; }, "video_kbps: 500 to 60000."},
      {[](StudioSettings& s) { s.video_kbps = 60000; }, ""},
      {[](StudioSettings& s) { s.keyframe_s = 11; }, "keyframe_s: 0 (auto) to 10."},
      {[](StudioSettings& s) { s.scale = std::array<std::uint32_t, 2>{1279, 720}; },
       "scale: even sizes from 128x72 to 7680x4320."},
      {[](StudioSettings& s) { s.scale = std::array<std::uint32_t, 2>{128, 72}; }, ""},
      {[](StudioSettings& s) { s.audio_kbps = 100; }, "audio_kbps: 64, 96, 128, 160, 192, 256 or 320."},
      {[](StudioSettings& s) { s.width = 7682; }, "width, height: even sizes from 320x240 to 7680x4320."},
      {[](StudioSettings& s) { s.height = 239; }, "width, height: even sizes from 320x240 to 7680x4320."},
      {[](StudioSettings& s) { s.record_quality = "best"; },
       "record_quality: stream, high, balanced, lossless or custom."},
      {[](StudioSettings& s) { s.video_encoder = "jim nvenc"; }, "video_encoder: an encoder id from the Studio's list."},
      {[](StudioSettings& s) { s.record_encoder = std::string(129, 'a'); },
       "record_encoder: an encoder id from the Studio's list."},
      {[](StudioSettings& s) { s.record_scale = std::array<std::uint32_t, 2>{1281, 720}; },
       "record_scale: even sizes from 128x72 to 7680x4320."},
      {[](StudioSettings& s) { s.record_scale = std::array<std::uint32_t, 2>{1280, 720}; }, ""},
      {[](StudioSettings& s) { s.record_kbps = 499; }, "record_kbps: 0 (the stream's) or 500 to 60000."},
      {[](StudioSettings& s) { s.record_kbps = 500; }, ""},
      {[](StudioSettings& s) { s.record_tracks = {1, 7}; }, "record_tracks: 1 to 6 track numbers, 1 to 6."},
      {[](StudioSettings& s) { s.record_tracks.clear(); }, "record_tracks: 1 to 6 track numbers, 1 to 6."},
      {[](StudioSettings& s) { s.reconnect_every_s = 0; }, "reconnect: every 1 to 60 s, 1 to 10000 tries."},
      {[](StudioSettings& s) { s.delay_s = 1801; }, "delay_s: 0 to 1800."},
      {[](StudioSettings& s) { s.delay_max_mb = 15; }, "delay_max_mb: 16 to 4096 megabytes."},
  };
  // Each case starts from fresh defaults, so no change leaks into the next one.
  for (const auto& c : cases) {
    auto s = studio_settings_default();
    c.change(s);
    const auto checked = video_settings_limits(s);
    // A pass is turned into an empty string, which lets one comparison serve both outcomes.
    EXPECT_EQ(checked ? std::string() : to_text(checked.error()), c.want);
  }
}

// The two sentences tell which half of an entry was refused. Every case holds a single entry with
// at most one bad half, so the order of the two checks does not matter.
TEST(VideoSettingsLimits, ShortcutsNameAStudioActionAndUpToFourKeys) {
  const std::string action = "hotkeys: one of the Studio's shortcut actions (see API.md).";
  const std::string keys = "hotkeys: keys like CmdOrCtrl+Shift+L, up to 4 for one action, joined with |.";
  struct Case {
    std::string action;
    std::string keys;
    std::string want;
  };
  // Four alternatives joined with | pass and a fifth fails, as does a trailing | with nothing
  // after it. The scene name may be neither empty nor start with a space. The show cases need two
  // names with a line break between them, and push_filter_off fails when the second is empty. For
  // quick, 10 and even +01 pass, while 0, 11 and -1 do not.
  const Case cases[] = {
      {"record", "CmdOrCtrl+Shift+L", ""},
      {"vertical:screenshot", "F1|F2|F3|F4", ""},
      {"record", "F1|F2|F3|F4|F5", keys},
      {"record", "Ctrl+R|", keys},
      {"record", "Ctrl+,", keys},
      {"record", std::string(65, 'A'), keys},
      {"recording", "F1", action},
      {"scene:Live", "F1", ""},
      {"scene:", "F1", action},
      {"scene: Live", "F1", action},
      {"mute:" + std::string(101, 'm'), "F1", action},
      {"show:Main\nCamera", "F1", ""},
      {"show:Main", "F1", action},
      {"push_filter_off:Mic\n", "F1", action},
      {"quick:10", "F1", ""},
      {"quick:+01", "F1", ""},
      {"quick:0", "F1", action},
      {"quick:11", "F1", action},
      {"quick:-1", "F1", action},
      {"screenshot:Camera", "F1", ""},
  };
  for (const auto& c : cases) {
    auto s = studio_settings_default();
    s.hotkeys = {{c.action, c.keys}};
    const auto checked = video_settings_limits(s);
    // Action and keys are printed on failure because the same sentence is wanted by several cases.
    EXPECT_EQ(checked ? std::string() : to_text(checked.error()), c.want) << c.action << " = " << c.keys;
  }
  auto many = studio_settings_default();
  // The names scene:0 to scene:200 make 201 different keys, one over the limit, and each would
  // pass alone.
  for (int i = 0; i < 201; ++i) many.hotkeys["scene:" + std::to_string(i)] = "F1";
  EXPECT_EQ(to_text(video_settings_limits(many).error()), "hotkeys: up to 200.");
  // Removing one leaves exactly 200, which is allowed. All of them share F1, so this check does
  // not refuse the same keys on several actions.
  many.hotkeys.erase("scene:0");
  EXPECT_TRUE(video_settings_limits(many));
}

}  // namespace
}  // namespace corvalith::studio
