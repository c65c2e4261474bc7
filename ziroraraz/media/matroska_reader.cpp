/*
 * Walks an EBML stream element by element and queues its pictures and sound in MediaShared. The
 * walk is flat: a container's header is read and dropped, so its children simply come up as the
 * next elements. Track entries tell which track numbers are video and audio, the cluster time and
 * the scale give each block its stream time, and the first block of a known track ties that time
 * to the engine clock. Before a hand-over, pace() waits for queue room and for the due moment to
 * come near, and lets a command end the run.
 */
#include "ziroraraz/media/matroska_reader.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <limits>
#include <vector>

#include "ziroraraz/audio/devices/media_handoff.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kReadBuffer = 262'144;
constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMostBlockBytes = 134'217'728;
// Twelve queued pictures are the limit. The byte limit counts only once two are queued, so even
// very large pictures get two places.
constexpr std::size_t kMostPictures = 12;
constexpr std::size_t kMostPictureBytes = 67'108'864;
constexpr std::size_t kMostSoundChunks = 240;
// A block is handed over at most 300 ms before it is due.
constexpr std::uint64_t kLeadNs = 300'000'000;
constexpr std::uint64_t kFirstBlockLeadNs = 60'000'000;

// Buffers bytes from a borrowed descriptor, which it doesn't close. The bytes from pos_ up to len_
// are unread, and fill() overwrites the buffer, so it may run only when the two are equal.
class StreamReader {
 public:
  explicit StreamReader(int fd) : fd_(fd), buf_(kReadBuffer) {}
  // -1 at the end of the stream or on an error.
  int byte() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_++];
  }
  bool read(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
      if (pos_ == len_ && !fill()) return false;
      const std::size_t take = std::min(n, len_ - pos_);
      std::memcpy(out, buf_.data() + pos_, take);
      pos_ += take;
      out += take;
      n -= take;
    }
    return true;
  }
  // Reads and drops the bytes instead of seeking, because the descriptor may be a pipe.
  bool skip(std::uint64_t n) {
    std::uint8_t scratch[4096];
    while (n > 0) {
      const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof scratch));
      if (!read(scratch, take)) return false;
      n -= take;
    }
    return true;
  }

 private:
  bool fill() {
    const long n = read_some(fd_, buf_);
    // The end of the stream and a read error look the same from here on.
    if (n <= 0) return false;
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
  }
  int fd_;
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// The leading zero bits give the length: 0x80 is 1 byte, 0x40 is 2, 0x1A is 4 and 0x01 is 8. Zero
// needs its own case because __builtin_clz is undefined for it.
int vint_length(std::uint8_t first) { return first == 0 ? 0 : __builtin_clz(static_cast<unsigned>(first)) - 23; }

// A size or track-number VINT from a byte source; nothing on a 0 first byte.
template <typename Next>
std::optional<std::pair<std::uint64_t, int>> read_vint(int first, Next&& next, bool& truncated) {
  truncated = false;
  if (first == 0) return std::nullopt;
  // The length marker is masked off: 0x40 0x8C has length 2 and value 0x008C = 140.
  const int len = vint_length(static_cast<std::uint8_t>(first));
  std::uint64_t value = static_cast<std::uint64_t>(first) & ((1U << (8 - len)) - 1);
  bool all_ones = value == ((1U << (8 - len)) - 1);
  for (int i = 1; i < len; ++i) {
    const int b = next();
    if (b < 0) {
      truncated = true;
      return std::nullopt;
    }
    value = (value << 8) | static_cast<std::uint64_t>(b);
    all_ones = all_ones && b == 0xFF;
  }
  // A value has at most 56 bits, so a real size never equals kUnknownSize. The length goes back
  // too, since a block's header size depends on it.
  return std::pair{all_ones ? kUnknownSize : value, len};
}

struct Header {
  std::uint32_t id = 0;
  std::uint64_t size = 0;
};

// Reads an element header inside a TrackEntry's bytes.
std::optional<Header> header_in(const std::vector<std::uint8_t>& data, std::size_t& at) {
  // A first byte below 0x10 would mean an id of more than four bytes, which doesn't fit
  // Header::id.
  if (at >= data.size() || data[at] < 0x10) return std::nullopt;
  const int id_len = vint_length(data[at]);
  if (at + static_cast<std::size_t>(id_len) > data.size()) return std::nullopt;
  Header h;
  // Unlike a size, an id keeps its marker bits, so it compares directly with constants such as
  // 0xD7.
  for (int i = 0; i < id_len; ++i) h.id = (h.id << 8) | data[at++];
  if (at >= data.size()) return std::nullopt;
  bool truncated = false;
  const int first = data[at++];
  auto v = read_vint(first, [&]() -> int { return at < data.size() ? data[at++] : -1; }, truncated);
  if (!v || v->first == kUnknownSize) return std::nullopt;
  h.size = v->first;
  return h;
}

struct Tracks {
  std::optional<std::uint64_t> video;
  std::optional<std::uint64_t> audio;
};

void parse_track_entry(const std::vector<std::uint8_t>& data, Tracks& tracks) {
  std::optional<std::uint64_t> type;
  std::optional<std::uint64_t> number;
  std::size_t at = 0;
  while (at < data.size()) {
    auto h = header_in(data, at);
    // header_in leaves at no higher than data.size(), so the subtraction can't wrap. The check
    // also keeps the loop below inside the data.
    if (!h || h->size > data.size() - at) return;  // a malformed entry gives no track
    if ((h->id == 0x83 || h->id == 0xD7) && h->size <= 8) {
      std::uint64_t v = 0;
      for (std::uint64_t i = 0; i < h->size; ++i) v = (v << 8) | data[at + i];
      (h->id == 0x83 ? type : number) = v;
    }
    at += h->size;
  }
  if (!type || !number) return;
  // A later entry of the same type replaces an earlier one, so one video and one audio track are
  // read.
  if (*type == 1) tracks.video = number;
  if (*type == 2) tracks.audio = number;
}

std::uint64_t saturating_add_u64(std::uint64_t a, std::uint64_t b) {
  // Comparing with the room left above b avoids the wrap that testing a + b afterwards would have
  // to detect.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t clamp_u64(__int128 v) {
  if (v < 0) return 0;
  if (v > static_cast<__int128>(std::numeric_limits<std::uint64_t>::max())) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

enum class Wait : std::uint8_t { Go, ByCommand };

// Waits for room and time; a queued command other than play (or the stop flag) ends it.
template <typename Ready>
Wait pace(MediaShared& shared, const std::atomic<bool>& stop, Ready&& ready) {
  for (;;) {
    {
      // The command lock is released before ready() runs, because ready() takes a queue lock and
      // the two are never held together here.
      std::unique_lock lock(shared.command_lock);
      if (stop.load()) return Wait::ByCommand;
      for (const auto& [c, arg] : shared.commands) {
        if (c != MediaCommand::Play) return Wait::ByCommand;
      }
    }
    if (ready()) return Wait::Go;
    std::unique_lock lock(shared.command_lock);
    // The queue is looked at again under the lock that the wait releases, so a command added since
    // the first check isn't slept through. The wait ends after 5 ms at the latest, so that ready()
    // is asked again.
    if (shared.commands.empty() && !stop.load()) {
      shared.command_signal.wait_for(lock, std::chrono::milliseconds(5));
    } else if (!shared.commands.empty()) {
      // Only plays are queued: the run goes on; let them wait for the run's end.
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

}  // namespace

std::uint64_t block_due(std::uint64_t base_clock, __int128 base_time, __int128 block_time, std::uint32_t speed) {
  // The lower bound keeps a speed of 0 from dividing by zero. At speed 200 a block 40 ms after the
  // base is due 20 ms after it; a block earlier than the base gives a negative offset.
  speed = std::clamp(speed, 1U, 200U);
  return clamp_u64(static_cast<__int128>(base_clock) + (block_time - base_time) * 100 / speed);
}

MatroskaRunResult read_matroska_stream(const MatroskaRun& run, MediaShared& shared, const std::atomic<bool>& stop) {
  MatroskaRunResult result;
  StreamReader in(run.fd);
  const std::uint32_t speed = std::clamp(run.speed, 1U, 200U);
  const bool nv12 = run.format != MediaPictureFormat::Rgba;
  // NV12 takes 12 bits a pixel and RGBA 32, so 32x16 is 768 or 2048 bytes.
  const std::uint32_t picture_bytes = nv12 ? run.width * run.height * 3 / 2 : run.width * run.height * 4;
  std::uint64_t timecode_scale = 1'000'000;
  std::uint64_t cluster_time = 0;
  Tracks tracks;
  std::optional<std::uint64_t> sound_clock;
  std::optional<__int128> previous_picture;
  // Stands in for the length of the first picture, about 1/30 s, until two pictures give a
  // measured gap.
  __int128 picture_duration = 33'333'333;
  // Lives as long as the run, so the same changer sees all sound blocks in order.
  SpeedChanger changer;
  changer.speed = speed;

  auto fail = [&](std::string text) {
    // The failure is added to the running result, so what was handed on before it still counts.
    result.failure = std::move(text);
    return result;
  };
  auto hand_on = [&] {
    // Only the run's first hand-over clears the old error text, so a run that yields nothing
    // leaves it in place.
    if (result.handed_on++ == 0) {
      std::lock_guard lock(shared.error_lock);
      shared.error_text.reset();
    }
  };

  for (;;) {
    const int first = in.byte();
    // Ending between two elements is the normal end; ending inside one is a failure.
    if (first < 0) return result;
    if (first < 0x10) return fail("invalid EBML element ID");
    const int id_len = vint_length(static_cast<std::uint8_t>(first));
    std::uint32_t id = static_cast<std::uint32_t>(first);
    for (int i = 1; i < id_len; ++i) {
      const int b = in.byte();
      if (b < 0) return fail("the stream ended inside an element");
      id = (id << 8) | static_cast<std::uint32_t>(b);
    }
    const int size_first = in.byte();
    if (size_first < 0) return fail("the stream ended inside an element");
    bool truncated = false;
    auto vint = read_vint(size_first, [&] { return in.byte(); }, truncated);
    if (truncated) return fail("the stream ended inside an element");
    if (!vint) return fail("invalid EBML VINT");
    const std::uint64_t size = vint->first;

    // In this switch, continue goes on to the next element, and break leads to the block code
    // below.
    switch (id) {
      case 0x18538067:  // Segment
      case 0x1549A966:  // Info
      case 0x1654AE6B:  // Tracks
      case 0xA0:        // BlockGroup
        continue;
      case 0x1F43B675:  // Cluster
        // Holds until the cluster's own Timestamp comes, so no time leaks over from the cluster
        // before.
        cluster_time = 0;
        continue;
      case 0x2AD7B1:  // TimecodeScale
      case 0xE7: {    // Cluster Timestamp
        // An unknown size reads as an empty integer, which is 0. A scale of 0 is ignored below, as
        // it would put every block at time 0.
        const std::uint64_t n = size == kUnknownSize ? 0 : size;
        if (n >= 9) return fail("EBML uint > 8 bytes");
        std::uint8_t bytes[8];
        if (!in.read(bytes, n)) return fail("the stream ended inside an element");
        std::uint64_t v = 0;
        for (std::uint64_t i = 0; i < n; ++i) v = (v << 8) | bytes[i];
        if (id == 0xE7) cluster_time = v;
        else if (v != 0) timecode_scale = v;
        continue;
      }
      case 0xAE: {  // TrackEntry
        if (size == kUnknownSize) return result;
        // An entry above 64 KiB is skipped rather than held in memory, and its blocks then count
        // as foreign.
        if (size >= 65'537) {
          if (!in.skip(size)) return fail("the stream ended inside an element");
          continue;
        }
        std::vector<std::uint8_t> entry(size);
        if (!in.read(entry.data(), entry.size())) return fail("the stream ended inside an element");
        parse_track_entry(entry, tracks);
        continue;
      }
      case 0xA1:
      case 0xA3:
        break;
      default:
        if (size == kUnknownSize) return result;
        if (!in.skip(size)) return fail("the stream ended inside an element");
        continue;
    }

    // A Block or SimpleBlock.
    if (size == kUnknownSize) return result;
    // The smallest block header is 4 bytes: one for the track number, two for the time and one for
    // the flags.
    if (size < 4) {
      if (!in.skip(size)) return fail("the stream ended inside an element");
      continue;
    }
    // Tested before the payload is allocated, so a bad size can't ask for huge memory.
    if (size > kMostBlockBytes) return fail("Matroska block too large");
    const int track_first = in.byte();
    if (track_first < 0) return fail("the stream ended inside an element");
    auto track = read_vint(track_first, [&] { return in.byte(); }, truncated);
    if (truncated) return fail("the stream ended inside an element");
    if (!track) return fail("invalid EBML VINT");
    std::uint8_t head[3];
    if (!in.read(head, 3)) return fail("the stream ended inside an element");
    const std::uint64_t header_len = static_cast<std::uint64_t>(track->second) + 3;
    // A longer track number needs a longer header: with two bytes for it the header is 5, and a
    // block of size 4 fails here.
    if (size < header_len) return fail("truncated Matroska block");
    const std::uint64_t payload_len = size - header_len;
    // The track number is the VINT's value bits; an all-ones value is a number here.
    std::uint64_t track_no = track->first;
    // For a one-byte VINT of 0xFF this gives 127.
    if (track_no == kUnknownSize) track_no = (1ULL << (7 * track->second)) - 1;
    const bool is_video = tracks.video && track_no == *tracks.video;
    const bool is_audio = tracks.audio && track_no == *tracks.audio;
    // These flag bits mark lacing, several frames in one block, which isn't unpacked.
    if ((head[2] & 0x06) != 0 || (!is_video && !is_audio)) {
      if (!in.skip(payload_len)) return fail("the stream ended inside an element");
      continue;
    }
    std::vector<std::uint8_t> payload(payload_len);
    if (!in.read(payload.data(), payload.size())) return fail("the stream ended inside an element");
    // The offset is signed: with cluster time 1000, an offset of -5 and the default scale, the
    // block is at 995 ms.
    const auto relative = static_cast<std::int16_t>((head[0] << 8) | head[1]);
    const __int128 block_time =
        (static_cast<__int128>(cluster_time) + relative) * static_cast<__int128>(timecode_scale);

    // The first block of a known track sets the base, even if its payload is dropped below. A
    // continued loop starts exactly where it is told; a fresh run starts 60 ms from now.
    if (!result.base) {
      result.base = std::pair{block_time, run.continuation ? *run.continuation
                                                           : saturating_add_u64(monotonic_now_ns(), kFirstBlockLeadNs)};
    }
    const std::uint64_t due = block_due(result.base->second, result.base->first, block_time, speed);
    // Position is media time, so speed plays no part in it, unlike the due moment.
    const std::uint64_t position = clamp_u64(block_time + static_cast<__int128>(run.start));

    if (is_video) {
      if (payload.size() != picture_bytes) continue;
      const auto ready = [&] {
        {
          std::lock_guard lock(shared.picture_lock);
          std::size_t bytes = 0;
          for (const auto& p : shared.pictures) bytes += p.pixels.size();
          if (shared.pictures.size() >= kMostPictures || (shared.pictures.size() >= 2 && bytes >= kMostPictureBytes)) {
            return false;
          }
        }
        return saturating_add_u64(monotonic_now_ns(), kLeadNs) >= due;
      };
      if (pace(shared, stop, ready) == Wait::ByCommand) {
        result.by_command = true;
        return result;
      }
      {
        std::lock_guard lock(shared.picture_lock);
        shared.pictures.push_back(DecodedPicture{nv12, std::move(payload), run.width, run.height,
                                                 run.format == MediaPictureFormat::Nv12Bt709, run.full_range, due,
                                                 position});
      }
      hand_on();
      if (previous_picture && block_time > *previous_picture) {
        // The gap between two pictures serves as the length of the later one, capped at one
        // second. Pictures at 320 and 360 ms make the stream end at 400 ms.
        picture_duration = std::min<__int128>(block_time - *previous_picture, 1'000'000'000);
      }
      result.furthest_end = std::max(result.furthest_end, block_time + picture_duration);
      previous_picture = block_time;
      continue;
    }

    // Sound: f32le stereo at 48 kHz.
    const std::size_t floats = payload.size() / sizeof(float);
    if (floats < 2) continue;
    std::vector<float> samples(floats);
    std::memcpy(samples.data(), payload.data(), floats * sizeof(float));
    const std::uint64_t frames = floats / 2;
    // Measured before the speed change, because furthest_end is in stream time.
    result.furthest_end =
        std::max(result.furthest_end, block_time + static_cast<__int128>(frames) * 1'000'000'000 / 48'000);
    samples = change_sound_speed(changer, std::move(samples));
    if (samples.size() < 2) continue;
    const auto ready = [&] {
      {
        std::lock_guard lock(shared.sound_lock);
        if (shared.sound.size() >= kMostSoundChunks) return false;
      }
      return saturating_add_u64(monotonic_now_ns(), kLeadNs) >= due;
    };
    if (pace(shared, stop, ready) == Wait::ByCommand) {
      result.by_command = true;
      return result;
    }
    if (!sound_clock) {
      sound_clock = due;
    } else {
      // Sound is timed by counting samples, since block times are rounded: blocks of 1024 frames
      // last 21.33 ms but are stamped 0, 21, 43 with the default scale. Only a gap above 25 ms,
      // more than such rounding, moves the clock back to the block's time.
      const std::uint64_t gap = *sound_clock > due ? *sound_clock - due : due - *sound_clock;
      if (gap > 25'000'000) sound_clock = due;
    }
    {
      std::lock_guard lock(shared.sound_lock);
      std::size_t k = 0;
      // A chunk is 2048 floats, or 1024 stereo frames. All but the last are full, so k alone gives
      // the offset.
      for (std::size_t at = 0; at < samples.size(); at += 2048, ++k) {
        const std::size_t n = std::min<std::size_t>(2048, samples.size() - at);
        SoundChunk chunk;
        chunk.samples.assign(samples.begin() + static_cast<std::ptrdiff_t>(at),
                             samples.begin() + static_cast<std::ptrdiff_t>(at + n));
        // Each full chunk is due 21,333,333 ns after the one before.
        chunk.due = saturating_add_u64(*sound_clock, k * 1'024'000'000'000ULL / 48'000);
        // The samples are already sped up, so a chunk covers more or less media time: at speed 200
        // it is 42,666,666 ns.
        chunk.position = saturating_add_u64(position, k * 1'024'000'000'000ULL * speed / 4'800'000);
        shared.sound.push_back(std::move(chunk));
      }
    }
    hand_on();
    *sound_clock = saturating_add_u64(*sound_clock, (samples.size() / 2) * 1'000'000'000ULL / 48'000);
  }
}

}  // namespace corvalith::ziroraraz
