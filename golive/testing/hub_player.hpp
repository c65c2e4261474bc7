// Tests only: a clip's tags played into a media hub as an encoder would, the
// sequence headers and metadata first, then every frame at the pace of its
// time, repeated with growing times until stopped.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "golive/hub/media_hub.hpp"
#include "golive/testing/flv_file.hpp"

namespace corvalith::golive::testing {

inline bool is_sequence_header(const FileTag& t) { return t.type != 18 && t.body.size() > 1 && t.body[1] == 0; }

// The clip's metadata and sequence headers into a hub whose stream has begun, as
// an encoder sends them first.
inline void send_clip_headers(MediaHub& hub, const std::vector<FileTag>& tags, const StreamMetadata& metadata) {
  hub_set_metadata(hub, metadata);
  for (const auto& t : tags) {
    if (!is_sequence_header(t)) continue;
    if (t.type == 9) hub_push_video_tag(hub, 0, share_bytes(t.body));
    if (t.type == 8) hub_push_audio_tag(hub, 0, share_bytes(t.body));
  }
}

// Begins a stream on the hub with the clip's metadata and sequence headers.
inline void begin_clip_stream(MediaHub& hub, const std::vector<FileTag>& tags) {
  hub_begin_stream(hub);
  send_clip_headers(hub, tags, StreamMetadata{.width = 640, .height = 360, .video_codec_id = 7, .frame_rate = 30});
}

// Plays the frames `rounds` times (0: until dropped), each round after the last,
// `speed` times faster than their times say.
class ClipPlayer {
 public:
  ClipPlayer(std::shared_ptr<MediaHub> hub, const std::vector<FileTag>& tags, int rounds = 1, std::uint32_t speed = 1)
      : thread_([this, hub = std::move(hub), &tags, rounds, speed](std::stop_token stop) {
          std::uint32_t round_ms = 0;
          for (const auto& t : tags) round_ms = std::max(round_ms, t.timestamp);
          round_ms += 34;
          const auto start = std::chrono::steady_clock::now();
          for (int r = 0; (rounds == 0 || r < rounds) && !stop.stop_requested(); ++r) {
            for (const auto& t : tags) {
              if (stop.stop_requested()) break;
              if (t.type == 18 || is_sequence_header(t)) continue;
              const std::uint32_t ts = t.timestamp + static_cast<std::uint32_t>(r) * round_ms;
              std::this_thread::sleep_until(start + std::chrono::milliseconds(ts / speed));
              if (t.type == 9) {
                hub_push_video_tag(*hub, ts, share_bytes(t.body));
                video_frames.fetch_add(1);
              } else {
                hub_push_audio_tag(*hub, ts, share_bytes(t.body));
              }
            }
          }
          done.store(true);
        }) {}

  [[nodiscard]] bool finished() const { return done.load(); }
  void join() { thread_.join(); }

  std::atomic<long> video_frames{0};
  std::atomic<bool> done{false};

 private:
  std::jthread thread_;
};

}  // namespace corvalith::golive::testing
