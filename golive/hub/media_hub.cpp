/*
 * Keeps the current state of one stream and passes its messages on. Pushed tags update the
 * headers, keyframe times and byte count under the lock and then go into the ring, while a new
 * subscriber gets copies of the headers and metadata together with its ring subscription.
 * hub_begin_stream clears the last stream's data and raises the generation, hub_end_stream marks
 * the end, and both publish the new state. The published times are atomics, so they can be read
 * without the lock.
 */
#include "golive/hub/media_hub.hpp"

#include <cmath>
#include <limits>

#include "golive/flv/video_tag.hpp"

namespace corvalith::golive {
namespace {

constexpr std::uint32_t kWindowMs = 2000;
constexpr std::uint32_t kBackwards = 2147483647;  // a difference this large: the time went back
constexpr auto kStaleAfter = std::chrono::seconds(3);
constexpr std::uint8_t kAacFormat = 10;
constexpr std::uint8_t kEnhancedAudioFormat = 9;

std::optional<std::uint32_t> as_u32(const std::optional<double>& v) {
  // Casting a NaN, negative or too large double to an unsigned integer is undefined, so these give
  // none; a fraction is cut off.
  if (!v || !std::isfinite(*v) || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

std::optional<std::uint32_t> read_time(const std::atomic<std::int64_t>& cell) {
  const std::int64_t v = cell.load(std::memory_order_relaxed);
  // A negative cell means no time yet. The signed 64-bit type leaves the whole 32-bit range free
  // for real times, 0 included.
  if (v < 0) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// Removes every header of `track` and appends the new one; the others keep their order.
void replace_track_header(TrackHeaders& headers, std::uint8_t track, SharedBytes tag) {
  std::erase_if(headers, [track](const auto& h) { return h.first == track; });
  headers.emplace_back(track, std::move(tag));
}

}  // namespace

MediaHub::MediaHub() {
  auto [state_tx, state_rx] = async::watch<StreamState>({});
  state_tx_ = std::move(state_tx);
  auto [key_tx, key_rx] = async::watch<std::uint64_t>(0);
  keyframe_tx_ = std::move(key_tx);
}

PublishedTimes MediaHub::published_times() const {
  // Three separate relaxed loads: a reader may see a new keyframe time next to a slightly older
  // video time.
  return {read_time(last_video_ts_), read_time(last_keyframe_ts_), read_time(prev_keyframe_ts_)};
}

std::shared_ptr<MediaHub> new_media_hub() { return std::make_shared<MediaHub>(); }

void hub_begin_stream(MediaHub& h) {
  std::lock_guard lock(h.lock_);
  h.audio_track_headers_.clear();
  h.video_track_headers_.clear();
  h.metadata_.reset();
  h.video_header_.reset();
  h.audio_header_.reset();
  h.window_.reset();
  h.keyframe_interval_ms_.reset();
  h.width_.reset();
  h.height_.reset();
  h.frame_rate_.reset();
  h.kbps_ = 0;
  h.video_codec_.reset();
  h.keyframe_at_.reset();
  h.last_tag_at_.reset();
  ++h.generation_;
  h.active_ = true;
  h.last_video_ts_.store(-1, std::memory_order_relaxed);
  h.prev_keyframe_ts_.store(-1, std::memory_order_relaxed);
  h.last_keyframe_ts_.store(-1, std::memory_order_relaxed);
  // Sent while the lock is held, so watchers get the states in the order in which the generations
  // change.
  h.state_tx_.send({h.generation_, true});
}

// Headers and metadata stay in place after the end; the next hub_begin_stream clears them.
void hub_end_stream(MediaHub& h) {
  std::lock_guard lock(h.lock_);
  h.active_ = false;
  h.ring_.send(HubMessage(hub_message::End{}));
  h.state_tx_.send({h.generation_, false});
}

// Call with lock_ held. A record without a usable width or height clears the stored one.
void MediaHub::keep_metadata(std::shared_ptr<const StreamMetadata> record) {
  width_ = as_u32(record->width);
  height_ = as_u32(record->height);
  frame_rate_ = record->frame_rate;
  metadata_ = std::move(record);
}

void hub_set_metadata(MediaHub& h, StreamMetadata record) {
  // The kept record and the ring message share this one object, built before the lock is taken.
  auto shared = std::make_shared<const StreamMetadata>(std::move(record));
  std::lock_guard lock(h.lock_);
  h.keep_metadata(shared);
  h.ring_.send(HubMessage(hub_message::Metadata{std::move(shared)}));
}

bool hub_edit_metadata(MediaHub& h, const std::function<void(StreamMetadata&)>& edit) {
  std::lock_guard lock(h.lock_);
  if (!h.metadata_) return false;
  // The record is const and may be shared with subscribers, so the edit works on a copy that then
  // takes its place. Nothing goes into the ring, so only later subscriptions carry the edit.
  auto copy = *h.metadata_;
  edit(copy);
  h.keep_metadata(std::make_shared<const StreamMetadata>(std::move(copy)));
  return true;
}

void hub_note_incoming_keyframe(MediaHub& h) {
  std::lock_guard lock(h.lock_);
  // The serial is shared with hub_push_video_tag, so it goes up for announced and for pushed
  // keyframes alike.
  h.keyframe_tx_.send(++h.keyframe_serial_);
}

void MediaHub::count_bytes(std::uint32_t ts_ms, std::size_t bytes) {
  last_tag_at_ = std::chrono::steady_clock::now();
  if (!window_) window_ = Window{ts_ms, 0};
  window_->bytes += bytes;
  // Unsigned subtraction survives the wrap of the 32-bit time: from 4294967000 to 1704 is 2000 ms.
  // A step back, such as 5000 to 4000, gives a huge value instead and only restarts the window,
  // leaving kbps_ as it was.
  const std::uint32_t elapsed = ts_ms - window_->start_ts;
  if (elapsed >= kWindowMs && elapsed < kBackwards) {
    // Bits per millisecond are kilobits per second: 1,500,000 bytes in 2000 ms give 6000.
    kbps_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(window_->bytes * 8 / elapsed, std::numeric_limits<std::uint32_t>::max()));
    window_ = Window{ts_ms, 0};
  } else if (elapsed >= kBackwards) {
    window_ = Window{ts_ms, 0};
  }
}

void hub_push_audio_tag(MediaHub& h, std::uint32_t ts_ms, SharedBytes tag) {
  const ByteView b = view_of(tag);
  std::lock_guard lock(h.lock_);
  if (!b.empty()) {
    const std::uint8_t b0 = b[0];
    const unsigned format = b0 >> 4;
    // The high four bits are the sound format. For the enhanced format, 0 in the low four bits
    // marks a sequence header; for AAC it is 0 in the second byte.
    if (format == kEnhancedAudioFormat && (b0 & 0x0F) == 0) {
      h.audio_header_ = tag;
    } else if (format == kAacFormat && b.size() >= 2 && b[1] == 0) {
      h.audio_header_ = tag;
    } else if (b0 == 0x95 && b.size() >= 7 && b[1] < 16) {
      // A multitrack tag with one track has its track number in byte 6. Only headers of tracks
      // other than 0 are kept here.
      if (b[1] == 0 && b[6] != 0) replace_track_header(h.audio_track_headers_, b[6], tag);
    }
  }
  h.count_bytes(ts_ms, b.size());
  // The tag is moved last, because b is a view of its bytes and is used up to the line before.
  h.ring_.send(HubMessage(hub_message::Audio{ts_ms, std::move(tag)}));
}

void hub_push_video_tag(MediaHub& h, std::uint32_t ts_ms, SharedBytes tag) {
  const ByteView b = view_of(tag);
  std::lock_guard lock(h.lock_);
  bool keyframe = false;
  bool frame = true;  // an ordinary frame (its time is published)
  bool examine = !b.empty();
  // Matches an enhanced tag of packet type 6, multitrack; the mask leaves out the frame type bits.
  // A tag for a track other than 0 may replace that track's header but must not touch the keyframe
  // and video times, which follow the main track.
  if (examine && (b[0] & 0x8F) == 0x86 && b.size() >= 2) {
    if (b[1] < 16 && b.size() >= 7 && b[6] != 0) {
      if (b[1] == 0) replace_track_header(h.video_track_headers_, b[6], tag);
      frame = false;
    }
    examine = false;
    if (frame) {
      keyframe = ((b[0] >> 4) & 7) == 1;
    }
  }
  if (examine) {
    const std::uint8_t b0 = b[0];
    const bool enhanced = (b0 & 0x80) != 0;
    // Enhanced tags show a sequence header by packet type 0, older ones by codec 7 or 12 with 0 in
    // the second byte.
    const bool sequence =
        enhanced ? (b0 & 0x0F) == 0 : ((b0 & 0x0F) == 7 || (b0 & 0x0F) == 12) && b.size() >= 2 && b[1] == 0;
    if (sequence) {
      if (enhanced) {
        h.video_codec_ = codec_of_fourcc(b);
      } else {
        h.video_codec_ = (b0 & 0x0F) == 7 ? VideoCodec::H264 : VideoCodec::Hevc;
      }
      if (const auto size = avc_picture_size(b)) {
        h.width_ = size->first;
        h.height_ = size->second;
      }
      h.video_header_ = tag;
      frame = false;
    } else {
      // The enhanced flag is the top bit and has to be masked off: 0x91 gives 1, a keyframe, just
      // as 0x17 does in the older form, while 0x27 gives 2.
      keyframe = (enhanced ? (b0 >> 4) & 7 : b0 >> 4) == 1;
    }
  }
  if (frame) {
    if (keyframe) {
      // The first keyframe has nothing to be measured from. Keyframes at 1000 and 3000 give an
      // interval of 2000, with 1000 as the previous time.
      if (h.keyframe_at_) {
        h.keyframe_interval_ms_ = ts_ms - *h.keyframe_at_;
        h.keyframe_intervals_.fetch_add(1, std::memory_order_relaxed);
        h.prev_keyframe_ts_.store(*h.keyframe_at_, std::memory_order_relaxed);
      }
      h.keyframe_at_ = ts_ms;
      h.last_keyframe_ts_.store(ts_ms, std::memory_order_relaxed);
      h.keyframe_tx_.send(++h.keyframe_serial_);
    }
    h.last_video_ts_.store(ts_ms, std::memory_order_relaxed);
  }
  h.count_bytes(ts_ms, b.size());
  h.ring_.send(HubMessage(hub_message::Video{keyframe, ts_ms, std::move(tag)}));
}

HubSubscription subscribe_hub(MediaHub& h) {
  std::lock_guard lock(h.lock_);
  // Copying the headers and subscribing under one lock means that no tag can fall between the two.
  return HubSubscription{h.audio_track_headers_, h.video_track_headers_, h.metadata_, h.video_header_,
                         h.audio_header_,        h.generation_,          h.active_,   h.ring_.subscribe()};
}

bool hub_subscription_carries(const HubSubscription& sub, std::uint64_t generation) {
  if (sub.active) return sub.generation == generation;
  // A subscription taken between streams belongs to the next one: taken after generation 4 ended,
  // it carries 5.
  return sub.generation + 1 == generation;
}

StreamStats MediaHub::stats_locked() const {
  StreamStats s;
  if (!active_) return s;
  s.keyframe_interval_ms = keyframe_interval_ms_;
  s.width = width_;
  s.height = height_;
  s.fps = frame_rate_;
  s.video_codec = video_codec_;
  // kbps_ is worked out only as tags arrive, so a stalled stream would go on showing its last rate
  // without this check.
  const bool fresh = last_tag_at_ && std::chrono::steady_clock::now() - *last_tag_at_ < kStaleAfter;
  s.kbps = fresh ? kbps_ : 0;
  return s;
}

StreamStats hub_stream_stats(const MediaHub& h) {
  std::lock_guard lock(h.lock_);
  return h.stats_locked();
}

StreamReport hub_stream_report(const MediaHub& h) {
  std::lock_guard lock(h.lock_);
  StreamReport r{h.stats_locked(), h.keyframe_intervals_.load(std::memory_order_relaxed), false};
  // stats_locked leaves the interval empty when no stream is active, so it is not known then,
  // whatever the count says.
  r.interval_known = r.keyframe_intervals != 0 && r.stats.keyframe_interval_ms.has_value();
  return r;
}

}  // namespace corvalith::golive
