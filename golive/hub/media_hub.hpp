// The media hub: one encoded stream (FLV tag bodies with millisecond times)
// fanned out to any number of readers without ever waiting for them. It keeps
// what a reader joining mid-stream needs first (the sequence headers and the
// metadata record) and a few figures of the stream. One hub per encode
// ("main", "vertical", "light"); it outlives single streams.
//
//   auto hub = new_media_hub();
//   hub_begin_stream(*hub);
//   hub_push_video_tag(*hub, ts, share_bytes(std::move(body)));
//   HubSubscription sub = subscribe_hub(*hub);      // headers, then sub.ring.recv()
//
// Every operation takes the hub's one plain lock for its short work, the send on
// the ring included, so header changes and messages form one order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/watch.hpp"
#include "golive/flv/stream_metadata.hpp"
#include "golive/golive_config.hpp"
#include "golive/stream_stats.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kHubRingSize = 1024;

namespace hub_message {
struct Video {
  bool keyframe = false;
  std::uint32_t ts_ms = 0;
  SharedBytes tag;
};
struct Audio {
  std::uint32_t ts_ms = 0;
  SharedBytes tag;
};
struct Metadata {
  std::shared_ptr<const StreamMetadata> record;
};
struct End {};
}  // namespace hub_message

using HubMessage = std::variant<hub_message::Video, hub_message::Audio, hub_message::Metadata, hub_message::End>;

using TrackHeaders = std::vector<std::pair<std::uint8_t, SharedBytes>>;

// Which stream the hub carries: the generation grows by one at every begin.
struct StreamState {
  std::uint64_t generation = 0;
  bool active = false;
  bool operator==(const StreamState&) const = default;
};

// A reader's consistent start: the header as it stood, and a ring reader whose
// first message is the first one sent after it.
struct HubSubscription {
  TrackHeaders audio_track_headers;
  TrackHeaders video_track_headers;
  std::shared_ptr<const StreamMetadata> metadata;
  SharedBytes video_header;
  SharedBytes audio_header;
  std::uint64_t generation = 0;
  bool active = false;
  async::BroadcastReceiver<HubMessage> ring;
};

struct StreamReport {
  StreamStats stats;
  std::uint64_t keyframe_intervals = 0;
  bool interval_known = false;  // intervals measured and the last one known
};

// The hub's published times, read without its lock; one tag old at worst.
struct PublishedTimes {
  std::optional<std::uint32_t> last_video_ts;
  std::optional<std::uint32_t> last_keyframe_ts;
  std::optional<std::uint32_t> prev_keyframe_ts;
};

class MediaHub {
 public:
  MediaHub();
  MediaHub(const MediaHub&) = delete;
  MediaHub& operator=(const MediaHub&) = delete;

  // Readers wait on these: the stream's state, and a count of keyframes.
  [[nodiscard]] async::WatchReceiver<StreamState> stream_state() const { return state_tx_.subscribe(); }
  [[nodiscard]] async::WatchReceiver<std::uint64_t> keyframes() const { return keyframe_tx_.subscribe(); }
  [[nodiscard]] PublishedTimes published_times() const;

 private:
  friend void hub_begin_stream(MediaHub&);
  friend void hub_end_stream(MediaHub&);
  friend void hub_set_metadata(MediaHub&, StreamMetadata);
  friend bool hub_edit_metadata(MediaHub&, const std::function<void(StreamMetadata&)>&);
  friend void hub_note_incoming_keyframe(MediaHub&);
  friend void hub_push_audio_tag(MediaHub&, std::uint32_t, SharedBytes);
  friend void hub_push_video_tag(MediaHub&, std::uint32_t, SharedBytes);
  friend HubSubscription subscribe_hub(MediaHub&);
  friend StreamStats hub_stream_stats(const MediaHub&);
  friend StreamReport hub_stream_report(const MediaHub&);

  struct Window {
    std::uint32_t start_ts = 0;
    std::uint64_t bytes = 0;
  };

  // With the lock held, after a push's header work.
  void count_bytes(std::uint32_t ts_ms, std::size_t bytes);
  // The stream's header record and the picture values kept from it; under lock_.
  void keep_metadata(std::shared_ptr<const StreamMetadata> record);
  StreamStats stats_locked() const;

  mutable std::mutex lock_;
  std::optional<Window> window_;
  TrackHeaders audio_track_headers_;
  TrackHeaders video_track_headers_;
  std::shared_ptr<const StreamMetadata> metadata_;
  SharedBytes video_header_;
  SharedBytes audio_header_;
  std::optional<std::uint32_t> keyframe_interval_ms_;
  std::optional<std::uint32_t> width_;
  std::optional<std::uint32_t> height_;
  std::optional<double> frame_rate_;
  std::uint32_t kbps_ = 0;
  std::optional<VideoCodec> video_codec_;
  std::optional<std::uint32_t> keyframe_at_;
  std::optional<std::chrono::steady_clock::time_point> last_tag_at_;
  std::uint64_t generation_ = 0;
  bool active_ = false;

  // Published: written under the lock, read without it (-1 for none).
  std::atomic<std::int64_t> last_video_ts_{-1};
  std::atomic<std::int64_t> last_keyframe_ts_{-1};
  std::atomic<std::int64_t> prev_keyframe_ts_{-1};
  std::atomic<std::uint64_t> keyframe_intervals_{0};
  std::uint64_t keyframe_serial_ = 0;

  async::Broadcast<HubMessage> ring_{kHubRingSize};
  async::WatchSender<StreamState> state_tx_;
  async::WatchSender<std::uint64_t> keyframe_tx_;
};

[[nodiscard]] std::shared_ptr<MediaHub> new_media_hub();

// Sources.
void hub_begin_stream(MediaHub& hub);
void hub_end_stream(MediaHub& hub);
void hub_set_metadata(MediaHub& hub, StreamMetadata record);
// Edits the stream's metadata record in place, without a message to the readers
// (they read it with their next subscription); false when the hub holds none.
bool hub_edit_metadata(MediaHub& hub, const std::function<void(StreamMetadata&)>& edit);
// A keyframe is on its way (a delayed stream's, as it comes in): the keyframe
// count moves on at once.
void hub_note_incoming_keyframe(MediaHub& hub);
void hub_push_audio_tag(MediaHub& hub, std::uint32_t ts_ms, SharedBytes tag);
void hub_push_video_tag(MediaHub& hub, std::uint32_t ts_ms, SharedBytes tag);

// Readers.
[[nodiscard]] HubSubscription subscribe_hub(MediaHub& hub);
// Whether the subscription reads stream `generation`: taken while it ran, or
// while no stream ran just before it began (then its ring holds the whole
// stream, headers included, and its header copy is empty).
[[nodiscard]] bool hub_subscription_carries(const HubSubscription& sub, std::uint64_t generation);
[[nodiscard]] StreamStats hub_stream_stats(const MediaHub& hub);
[[nodiscard]] StreamReport hub_stream_report(const MediaHub& hub);

}  // namespace corvalith::golive
