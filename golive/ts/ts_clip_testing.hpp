// Tests only: FFmpeg's short test clip muxed by our MPEG-TS muxer into
// 1,316-byte payloads, with its frame counts, for the SRT and RIST peers.
#pragma once

#include <vector>

#include "golive/testing/flv_file.hpp"
#include "golive/ts/ts_muxer.hpp"

namespace corvalith::golive::testing {

struct TsClip {
  std::vector<Bytes> payloads;
  Bytes rest;  // the whole packets after the last full payload
  long video = 0;
  long audio = 0;
};

inline TsClip make_ts_clip(const ClipOptions& options = {}) {
  TsClip out;
  TsMuxer mux;
  for (const auto& t : read_flv_tags(make_test_clip(options))) {
    Bytes b = t.type == 9 ? mux_video_tag(mux, t.timestamp, t.body) : t.type == 8 ? mux_audio_tag(mux, t.timestamp, t.body) : Bytes{};
    if (t.type == 9 && t.body[1] == 1) ++out.video;
    if (t.type == 8 && t.body[1] == 1 && mux.started) ++out.audio;
    put_bytes(out.rest, b);
    for (auto& p : take_ts_payloads(out.rest)) out.payloads.push_back(std::move(p));
  }
  return out;
}

}  // namespace corvalith::golive::testing
