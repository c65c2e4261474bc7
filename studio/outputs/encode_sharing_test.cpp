/*
 * Checks recording_apart_reason with a table of cases: each one alters inputs that can share an
 * encode and names the sentence expected back. Cases that set several obstacles at once pin down
 * the order of the checks.
 */
#include "studio/outputs/encode_sharing.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace corvalith::studio {
namespace {

// Only the recording's two fields need setting. Both encoders are default-built and so equal, and
// both rates default to 30.
EncodeSharingInputs sharable() {
  EncodeSharingInputs in;
  in.recording.same_as_stream = true;
  in.recording.tracks = {1};
  return in;
}

TEST(EncodeSharing, TheFirstReasonThatHoldsIsTold) {
  struct Case {
    const char* what;
    std::function<void(EncodeSharingInputs&)> change;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"equal", [](EncodeSharingInputs&) {}, std::nullopt},
      {"own quality, everything else apart too",
       [](EncodeSharingInputs& in) {
         // Three obstacles hold at once here, and the sentence for the first check has to win.
         in.recording.same_as_stream = false;
         in.sources_differ = true;
         in.stream.rescaled = true;
       },
       "the recording's quality isn't Same as stream"},
      {"sources", [](EncodeSharingInputs& in) { in.sources_differ = true; },
       "some sources are shown only on the stream or only in the recording"},
      {"rescaled beats another encoder",
       [](EncodeSharingInputs& in) {
         in.stream.rescaled = true;
         in.stream.rescale_width = 1280;
         in.stream.rescale_height = 720;
         // The changed bitrate belongs to a later check, so a sentence with 1280×720 shows that
         // the stream's rescaling is looked at first.
         in.recording.encoder.video_kbps = 1;
       },
       "the stream goes out at 1280\u00d7720, the recording at the full picture"},
      {"encoder settings", [](EncodeSharingInputs& in) { in.recording.encoder.encoder_settings["crf"] = 20; },
       "the recording is encoded another way than the stream"},
      {"recording rescaled", [](EncodeSharingInputs& in) { in.recording.rescaled = true; },
       "the recording is encoded another way than the stream"},
      {"two tracks before Twitch",
       [](EncodeSharingInputs& in) {
         in.recording.tracks = {1, 2};
         in.stream.twitch_vod_track = true;
       },
       "the recording keeps 2 sound tracks: only track 1 can share the stream's"},
      {"track 2 alone", [](EncodeSharingInputs& in) { in.recording.tracks = {2}; },
       "the recording keeps 1 sound tracks: only track 1 can share the stream's"},
      {"vod", [](EncodeSharingInputs& in) { in.stream.twitch_vod_track = true; },
       "the stream sends a VOD track for Twitch"},
      {"enhanced", [](EncodeSharingInputs& in) { in.stream.twitch_enhanced = true; },
       "Twitch Enhanced Broadcasting sends more qualities"},
      {"rates",
       [](EncodeSharingInputs& in) {
         in.picture_fps = 60;
         in.stream_fps = 30;
       },
       "the picture runs at 60 fps and the stream at 30"},
  };
  for (const auto& c : cases) {
    // Fresh inputs for each case keep one case's change from leaking into the next.
    auto in = sharable();
    c.change(in);
    // Comparing the optionals whole covers the nullopt case as well, and the label tells which row
    // failed.
    EXPECT_EQ(recording_apart_reason(in), c.reason) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::studio
