/*
 * Writes a Matroska file that can be read while it grows and is completed in place at the end. The
 * start lays down the header with an unknown segment size and two void areas, one for the duration
 * and one for the seek head and chapters. Packets become blocks of one open cluster held in
 * memory, which goes to disk whole when the next cluster begins or the file is finished. Finishing
 * appends the cues, then overwrites the void areas and the segment size, so the offsets noted at
 * the start must stay valid throughout.
 */
#include "ziroraraz/encode/recording/mkv_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/version.hpp"
#include "ziroraraz/encode/recording/mp4_boxes.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint32_t kEbml = 0x1A45DFA3, kSegment = 0x18538067, kInfo = 0x1549A966, kTracks = 0x1654AE6B,
                        kCluster = 0x1F43B675, kCues = 0x1C53BB6B, kSeekHead = 0x114D9B74, kChapters = 0x1043A770;
// An eight-byte EBML size with every value bit set means "unknown", which lets a reader go on
// through the clusters of a file that was not finished.
constexpr std::uint64_t kUnknownSize = 0x01FFFFFFFFFFFFFFULL;
// The duration element takes 11 bytes (two of ID, one of size, eight of double), which leaves
// three for a void element behind it.
constexpr std::size_t kDurationSlot = 14;

// Matroska IDs carry their own length marker, so the bytes go out as they are: 0x83 takes one
// byte, 0x55B0 two and 0x1A45DFA3 four.
void put_id(Bytes& b, std::uint32_t id) {
  const int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
  for (int i = bytes - 1; i >= 0; --i) put_u8(b, id >> (8 * i));
}

// Takes the shortest width that holds n, with the marker bit above the value. All value bits set
// is reserved for an unknown size, hence the - 2: 126 still fits one byte (0xFE), while 127 takes
// two (0x40 0x7F).
void put_size(Bytes& b, std::uint64_t n) {
  int width = 1;
  while (width < 8 && n > (1ULL << (7 * width)) - 2) ++width;
  const std::uint64_t marked = n | (1ULL << (7 * width));
  for (int i = width - 1; i >= 0; --i) put_u8(b, marked >> (8 * i));
}

// Shortest big-endian form, with at least one byte: 0 gives 00 and 256 gives 01 00. The limit of 8
// also keeps the shift below 64 bits.
Bytes uint_payload(std::uint64_t v) {
  Bytes b;
  int bytes = 1;
  while (bytes < 8 && (v >> (8 * bytes)) != 0) ++bytes;
  for (int i = bytes - 1; i >= 0; --i) put_u8(b, v >> (8 * i));
  return b;
}

Bytes uint_element(std::uint32_t id, std::uint64_t v) { return ebml_element(id, uint_payload(v)); }
Bytes text_element(std::uint32_t id, std::string_view text) {
  return ebml_element(id, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
Bytes float_element(std::uint32_t id, double v) {
  Bytes b;
  put_u64(b, std::bit_cast<std::uint64_t>(v));
  return ebml_element(id, b);
}

// The encoders are always handed BT.709 pictures in limited range and tag them so;
// the container says the same for players that read only its header.
Bytes build_colour() {
  // Matrix, transfer and primaries are each 1 for BT.709, range 1 is limited, and 8 is the bits
  // per channel.
  return ebml_element(0x55B0, concat_byte_vecs({uint_element(0x55B1, 1), uint_element(0x55B2, 8),
                                                uint_element(0x55B9, 1), uint_element(0x55BA, 1),
                                                uint_element(0x55BB, 1)}));
}

Bytes build_video_track(const VideoTrackConfig& v) {
  const Bytes video = concat_byte_vecs({uint_element(0xB0, v.width), uint_element(0xBA, v.height), build_colour()});
  // Track number 1 must match the number that write_matroska_video puts in its blocks.
  Bytes p = concat_byte_vecs({uint_element(0xD7, 1), uint_element(0x73C5, 1), uint_element(0x83, 1),
                              uint_element(0x9C, 0)});
  // A rate with a zero on either side leaves the element out, which also avoids a division by
  // zero. Half the numerator is added to round to the nearest nanosecond: 30/1 gives 33333333.
  if (v.fps_num != 0 && v.fps_den != 0) {
    // Without it players guess the rate from the first blocks' millisecond times.
    const std::uint64_t ns = (std::uint64_t{v.fps_den} * 1'000'000'000ULL + v.fps_num / 2) / v.fps_num;
    put_bytes(p, uint_element(0x23E383, ns));
  }
  put_bytes(p, concat_byte_vecs({text_element(0x86, v.hevc ? "V_MPEGH/ISO/HEVC" : "V_MPEG4/ISO/AVC"),
                                 ebml_element(0x63A2, v.decoder_config), ebml_element(0xE0, video)}));
  return ebml_element(0xAE, p);
}

Bytes build_sound_track(const SoundTrackConfig& s, std::size_t i) {
  // Number 1 is kept for video even in a recording without it, so sound track 0 is number 2. The
  // block writer and the cues count the same way.
  const auto number = static_cast<std::uint64_t>(i + 2);
  Bytes p = concat_byte_vecs({uint_element(0xD7, number), uint_element(0x73C5, number), uint_element(0x83, 2),
                              uint_element(0x88, i == 0 ? 1 : 0), uint_element(0x9C, 0), text_element(0x86, "A_AAC")});
  if (!s.name.empty()) put_bytes(p, text_element(0x536E, s.name));
  put_bytes(p, ebml_element(0x63A2, s.audio_specific_config));
  put_bytes(p, ebml_element(0xE1, concat_byte_vecs({float_element(0xB5, s.sample_rate), uint_element(0x9F, s.channels)})));
  return ebml_element(0xAE, p);
}

Bytes build_matroska_chapters(std::span<const Chapter> chapters) {
  Bytes atoms;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const auto& c = chapters[i];
    // Chapter times are in nanoseconds whatever the segment's time unit: 1500000 µs becomes
    // 1500000000. A negative time is moved to 0.
    const std::uint64_t ns = c.time_us < 0 ? 0 : static_cast<std::uint64_t>(c.time_us) * 1000;
    const auto display = ebml_element(0x80, concat_byte_vecs({text_element(0x85, c.title), text_element(0x437C, "eng")}));
    put_bytes(atoms, ebml_element(0xB6, concat_byte_vecs({uint_element(0x73C4, i + 1), uint_element(0x91, ns), display})));
  }
  return ebml_element(kChapters, ebml_element(0x45B9, atoms));
}

// Positions are counted from the first byte after the segment's size field, not from the start of
// the file.
struct SeekTargets {
  std::uint64_t info = 0, tracks = 0, chapters = 0, cues = 0;
  bool with_chapters = false;
};
// The size depends on with_chapters alone, because each entry has a fixed length; finish_matroska
// relies on this when it measures a seek head filled with zeros.
Bytes build_seek_head(const SeekTargets& t) {
  Bytes p = matroska_seek_entry(kInfo, t.info);
  put_bytes(p, matroska_seek_entry(kTracks, t.tracks));
  if (t.with_chapters) put_bytes(p, matroska_seek_entry(kChapters, t.chapters));
  put_bytes(p, matroska_seek_entry(kCues, t.cues));
  return ebml_element(kSeekHead, p);
}

void add_block(MatroskaWriter& w, std::uint8_t track, std::int64_t time, bool keyframe, std::span<const std::uint8_t> data,
               bool force, std::int64_t cluster_candidate, std::int64_t cue_candidate, IoResult<>& result) {
  // A block stores its distance from the cluster time in 16 signed bits, so a block too far away
  // in either direction starts a new cluster.
  const bool far = w.open_cluster && std::llabs(time - w.cluster_time) >= kLongestClusterMs;
  if (!w.open_cluster || force || far) {
    // The old cluster goes out first, since flushing still needs its cluster_time and cue_time and
    // updates last_cluster_time for the lines below. If that fails, the new block is not buffered.
    if (auto ok = flush_cluster(w); !ok) {
      result = ok;
      return;
    }
    w.open_cluster.emplace();
    // Cluster times do not run backwards: a candidate below the last written cluster's time is
    // raised to it.
    w.cluster_time = std::max(cluster_candidate, w.last_cluster_time);
    w.cue_time = std::max<std::int64_t>(cue_candidate, 0);
    if (time < w.cluster_time) w.cluster_time = std::max(time, w.last_cluster_time);
  } else if (time < w.cluster_time) {
    // The cluster time is not on disk yet, so an earlier block, such as a reordered picture, can
    // still lower it and keep its own offset from being negative, down to the last cluster's time.
    w.cluster_time = std::max(time, w.last_cluster_time);
  }
  w.open_cluster->push_back(BufferedBlock{time, keyframe, track, std::vector<std::uint8_t>(data.begin(), data.end())});
}

// Leaves the file position behind the patched bytes, so a caller that wants to append must seek to
// the end again.
IoResult<> write_at(RecordingFile& f, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (auto ok = f.seek(offset); !ok) return ok;
  if (auto ok = f.write(bytes); !ok) return ok;
  return f.flush();
}

// Fixed at eight bytes, unlike put_size, because it replaces the eight-byte unknown size in place.
Bytes segment_size(std::uint64_t size) {
  Bytes b;
  put_u8(b, 0x01);
  for (int i = 6; i >= 0; --i) put_u8(b, size >> (8 * i));
  return b;
}

}  // namespace

Bytes ebml_element(std::uint32_t id, std::span<const std::uint8_t> payload) {
  Bytes b;
  // 12 is the largest header: four bytes of ID and eight of size.
  b.reserve(payload.size() + 12);
  put_id(b, id);
  put_size(b, payload.size());
  put_bytes(b, payload);
  return b;
}

// Here n is the whole element with its header, so 3 gives EC 81 00. One byte cannot hold an ID and
// a size, so n below 2 gives nothing.
Bytes ebml_void(std::size_t n) {
  Bytes b;
  if (n < 2) return b;
  put_u8(b, 0xEC);
  // Up to 128 a one-byte size is enough, as 128 - 2 = 126 is its largest value. Beyond that the
  // header is nine bytes, so 129 leaves 120 bytes of filling.
  if (n <= 128) {
    put_u8(b, 0x80 | (n - 2));
    b.resize(n, 0);
  } else {
    put_u8(b, 0x01);
    for (int i = 6; i >= 0; --i) put_u8(b, static_cast<std::uint64_t>(n - 9) >> (8 * i));
    b.resize(n, 0);
  }
  return b;
}

// ID and position are written at full width, which makes each entry 21 bytes whatever the position
// is.
Bytes matroska_seek_entry(std::uint32_t id, std::uint64_t position) {
  Bytes target;
  put_u32(target, id);
  Bytes pos;
  put_u64(pos, position);
  return ebml_element(0x4DBB, concat_byte_vecs({ebml_element(0x53AB, target), ebml_element(0x53AC, pos)}));
}

IoResult<std::unique_ptr<MatroskaWriter>> start_matroska_file(RecordingFile file, std::optional<VideoTrackConfig> video,
                                                              std::vector<SoundTrackConfig> sound) {
  if (!video && sound.empty()) return std::unexpected(io_error(IoKind::InvalidInput, "a recording needs video or sound"));
  auto w = std::make_unique<MatroskaWriter>();
  w->file = std::move(file);
  const auto start = w->file.position();
  Bytes head = ebml_element(kEbml, concat_byte_vecs({uint_element(0x4286, 1), uint_element(0x42F7, 1),
                                                      uint_element(0x42F2, 4), uint_element(0x42F3, 8),
                                                      text_element(0x4282, "matroska"), uint_element(0x4287, 4),
                                                      uint_element(0x4285, 2)}));
  put_id(head, kSegment);
  put_u64(head, kUnknownSize);
  // Taken before info and tracks are appended to head, so it marks the first byte after the
  // segment's size field.
  w->segment_data_start = start + head.size();
  const std::string app = "Corvalith " + std::string(base::version());
  const Bytes info_body = concat_byte_vecs({uint_element(0x2AD7B1, 1'000'000), text_element(0x4D80, app),
                                            text_element(0x5741, app)});
  const Bytes info = ebml_element(kInfo, concat_byte_vecs({info_body, ebml_void(kDurationSlot)}));
  w->info_offset = w->segment_data_start;
  // The void slot is the last thing in info, so it begins kDurationSlot bytes before the end of
  // that element.
  w->duration_placeholder = w->info_offset + info.size() - kDurationSlot;
  Bytes tracks_body;
  if (video) put_bytes(tracks_body, build_video_track(*video));
  for (std::size_t i = 0; i < sound.size(); ++i) put_bytes(tracks_body, build_sound_track(sound[i], i));
  const Bytes tracks = ebml_element(kTracks, tracks_body);
  w->tracks_offset = w->info_offset + info.size();
  w->reserve_offset = w->tracks_offset + tracks.size();
  w->cluster_offset = w->reserve_offset + kMatroskaReserve;
  put_bytes(head, info);
  put_bytes(head, tracks);
  put_bytes(head, ebml_void(kMatroskaReserve));
  if (auto ok = w->file.write(head); !ok) return std::unexpected(ok.error());
  if (auto ok = w->file.flush(); !ok) return std::unexpected(ok.error());
  w->has_video = video.has_value();
  w->sound_track_count = sound.size();
  return w;
}

IoResult<> write_matroska_video(MatroskaWriter& w, const VideoPacket& p) {
  // Packets before the first key frame are dropped and count as success, since they could not be
  // decoded.
  if (!w.start_set && !p.keyframe) return {};
  if (!w.start_set) {
    w.start_set = true;
    // With reordered pictures the first decode time can lie before the display time. For dts 0 and
    // pts 66666 the cluster starts at 0 ms, and the block and its cue are at 66 ms.
    w.start_us = std::min(p.dts_us, p.pts_us);
  }
  w.max_duration_us = std::max(w.max_duration_us, p.pts_us - w.start_us);
  IoResult<> result;
  add_block(w, 1, (p.pts_us - w.start_us) / 1000, p.keyframe, p.payload, p.keyframe, (p.dts_us - w.start_us) / 1000,
            (p.pts_us - w.start_us) / 1000, result);
  return result;
}

IoResult<> write_matroska_sound(MatroskaWriter& w, std::size_t track, const AacFrame& f) {
  if (track >= w.sound_track_count) return {};
  if (!w.start_set) {
    // With video present, its first key frame sets the zero point, and sound that comes sooner or
    // is timed before it is dropped.
    if (w.has_video) return {};
    w.start_set = true;
    w.start_us = f.pts_us;
  } else if (f.pts_us < w.start_us) {
    return {};
  }
  w.max_duration_us = std::max(w.max_duration_us, f.pts_us - w.start_us);
  const std::int64_t t = (f.pts_us - w.start_us) / 1000;
  // Without video there is no key frame to begin a cluster, so the first sound track does it by
  // elapsed time; the other tracks join the open cluster.
  const bool force = !w.has_video && track == 0 && (!w.open_cluster || t - w.cluster_time >= kSoundOnlyClusterMs);
  IoResult<> result;
  add_block(w, static_cast<std::uint8_t>(track + 2), t, true, f.data, force, t, t, result);
  return result;
}

IoResult<> flush_cluster(MatroskaWriter& w) {
  if (!w.open_cluster) return {};
  auto blocks = std::move(*w.open_cluster);
  // Emptied before the write, so a cluster that failed is not tried again when the file is
  // finished.
  w.open_cluster.reset();
  const std::int64_t time = std::max<std::int64_t>(w.cluster_time, 0);
  Bytes body = uint_element(0xE7, static_cast<std::uint64_t>(time));
  for (const auto& b : blocks) {
    Bytes block;
    put_u8(block, 0x80 | b.track);
    const std::int64_t rel = b.time_ms - time;
    // Offsets outside the 16-bit range are held at its ends instead of wrapping: 40000 becomes
    // 32767.
    const std::uint16_t rel16 = rel > 32767 ? 0x7FFF : rel < -32768 ? 0x8000 : static_cast<std::uint16_t>(static_cast<std::int16_t>(rel));
    put_u16(block, rel16);
    put_u8(block, b.keyframe ? 0x80 : 0x00);
    put_bytes(block, b.data);
    put_bytes(body, ebml_element(0xA3, block));
  }
  const auto cluster = ebml_element(kCluster, body);
  if (auto ok = w.file.write(cluster); !ok) return ok;
  if (auto ok = w.file.flush(); !ok) return ok;
  // Reached after both write and flush succeed, so on a failure cluster_offset still marks the end
  // of the last complete cluster and no cue points at a partial one.
  w.cue_points.emplace_back(w.cue_time, w.cluster_offset);
  w.last_cluster_time = time;
  w.cluster_offset += cluster.size();
  return {};
}

IoResult<> finish_matroska(MatroskaWriter& w) {
  if (auto ok = flush_cluster(w); !ok) return ok;
  if (auto ok = w.file.flush(); !ok) return ok;
  // No cluster was written, so there is nothing to index and the header keeps its placeholders.
  if (w.cue_points.empty()) return {};
  Bytes points;
  const std::uint64_t cue_track = w.has_video ? 1 : 2;
  for (const auto& [ms, offset] : w.cue_points) {
    const auto positions =
        ebml_element(0xB7, concat_byte_vecs({uint_element(0xF7, cue_track), uint_element(0xF1, offset - w.segment_data_start)}));
    put_bytes(points, ebml_element(0xBB, concat_byte_vecs({uint_element(0xB3, static_cast<std::uint64_t>(ms)), positions})));
  }
  const Bytes cues = ebml_element(kCues, points);

  std::optional<std::size_t> fit;
  Bytes chapters_bytes;
  std::size_t seek_head_size = 0;
  // Tries all chapters first, then drops the last one at a time until the seek head and chapters
  // fit the reserve: two chapters are tried as 2, 1, 0.
  for (std::size_t n = w.chapters.size() + 1; n-- > 0;) {
    chapters_bytes = n > 0 ? build_matroska_chapters(std::span(w.chapters).first(n)) : Bytes{};
    seek_head_size = build_seek_head({0, 0, 0, 0, n > 0}).size();
    const auto used = seek_head_size + chapters_bytes.size();
    // The rest is filled with a void element, so it must be exactly 0 or at least 2 bytes; a
    // single byte left over counts as no fit.
    if (used == kMatroskaReserve || (used < kMatroskaReserve && kMatroskaReserve - used >= 2)) {
      fit = n;
      break;
    }
  }
  if (!fit) return std::unexpected(io_error(IoKind::Other, "no room for the index"));
  const bool with_chapters = *fit > 0;
  // The chapters follow directly behind the seek head, and the cues go where the next cluster
  // would have started.
  const Bytes seek_head = build_seek_head({w.info_offset - w.segment_data_start, w.tracks_offset - w.segment_data_start,
                                           w.reserve_offset + seek_head_size - w.segment_data_start,
                                           w.cluster_offset - w.segment_data_start, with_chapters});
  Bytes index = concat_byte_vecs({seek_head, chapters_bytes});
  put_bytes(index, ebml_void(kMatroskaReserve - index.size()));
  // The duration is in the segment's time unit of one millisecond, so 6000000 µs is stored as
  // 6000.0.
  Bytes duration = float_element(0x4489, static_cast<double>(std::max<std::int64_t>(w.max_duration_us, 0)) / 1000.0);
  put_bytes(duration, ebml_void(kDurationSlot - duration.size()));

  // The cues go out before anything refers to them; if this write fails, the header is still
  // untouched.
  if (auto ok = write_at(w.file, w.cluster_offset, cues); !ok) return ok;
  auto write_index = [&]() -> IoResult<> {
    if (auto ok = write_at(w.file, w.duration_placeholder, duration); !ok) return ok;
    if (auto ok = write_at(w.file, w.reserve_offset, index); !ok) return ok;
    if (auto ok = write_at(w.file, w.segment_data_start - 8,
                           segment_size(w.cluster_offset + cues.size() - w.segment_data_start));
        !ok) {
      return ok;
    }
    return w.file.seek_to_end();
  };
  // A half-written index could point to wrong places, so the void areas and the unknown size are
  // put back as far as the disk allows. The caller gets the first error, not the outcome of these
  // writes.
  if (auto ok = write_index(); !ok) {
    (void)write_at(w.file, w.duration_placeholder, ebml_void(kDurationSlot));
    (void)write_at(w.file, w.reserve_offset, ebml_void(kMatroskaReserve));
    Bytes unknown;
    put_u64(unknown, kUnknownSize);
    (void)write_at(w.file, w.segment_data_start - 8, unknown);
    return ok;
  }
  return {};
}

}  // namespace corvalith::ziroraraz
