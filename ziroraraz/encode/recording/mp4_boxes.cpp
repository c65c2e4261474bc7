/*
 * Serialises MP4 and QuickTime structures into memory, with no file access of its own. The small
 * append functions write big-endian fields into a payload, and mp4_box or mp4_full_box then wraps
 * the finished payload with a size, so inner boxes must be complete before outer ones. While
 * recording, build_moof describes each fragment and append_track_run adds the same samples to a
 * TrackTables per track. write_mp4_moov turns those tables into the final index, or writes empty
 * ones when it gets no tables. Video is track 1 and sound k is track k + 2, while in the tables
 * vector they sit at 0 and k + 1.
 */
#include "ziroraraz/encode/recording/mp4_boxes.hpp"

#include <algorithm>
#include <chrono>

namespace corvalith::ziroraraz {
namespace {

// MP4 header times count from the start of 1904, Unix time from 1970. The gap is 24,107 days of
// 86,400 seconds.
constexpr std::uint64_t kSecondsFrom1904 = 2'082'844'800;
// The last entry is 1.0 in 2.30 fixed point, while the other ones on the diagonal are 16.16, hence
// the different constant.
constexpr std::uint32_t kUnityMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

void put_zeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }
void put_matrix(Bytes& b) {
  for (auto v : kUnityMatrix) put_u32(b, v);
}

// Times and duration share one width, chosen by the box version. At 1000 ticks per second, 32 bits
// run out after about 49.7 days, and version 1 then takes over with 64-bit fields.
Bytes mvhd(std::uint64_t now, std::uint64_t duration_ms, std::uint32_t next_track) {
  const bool v1 = duration_ms >= (1ULL << 32);
  Bytes p;
  if (v1) {
    put_u64(p, now);
    put_u64(p, now);
    put_u32(p, 1000);
    put_u64(p, duration_ms);
  } else {
    put_u32(p, now);
    put_u32(p, now);
    put_u32(p, 1000);
    put_u32(p, duration_ms);
  }
  put_u32(p, 0x00010000);
  put_u16(p, 0x0100);
  put_zeros(p, 10);
  put_matrix(p);
  put_zeros(p, 24);
  // The next free track id: with two sound tracks the ids 2 and 3 are taken, so the caller passes
  // 4.
  put_u32(p, next_track);
  return mp4_full_box("mvhd", v1 ? 1 : 0, 0, p);
}

Bytes build_tkhd(std::uint64_t now, std::uint32_t track_id, std::uint64_t duration_ms, bool video, std::uint32_t width,
                 std::uint32_t height) {
  const bool v1 = duration_ms >= (1ULL << 32);
  Bytes p;
  if (v1) {
    put_u64(p, now);
    put_u64(p, now);
    put_u32(p, track_id);
    put_zeros(p, 4);
    put_u64(p, duration_ms);
  } else {
    put_u32(p, now);
    put_u32(p, now);
    put_u32(p, track_id);
    put_zeros(p, 4);
    put_u32(p, duration_ms);
  }
  put_zeros(p, 8);
  put_u16(p, 0);               // layer
  // Sound tracks share group 1, which marks them as alternatives to one another, so a player picks
  // one of them.
  put_u16(p, video ? 0 : 1);   // alternate group
  put_u16(p, video ? 0 : 0x0100);
  put_zeros(p, 2);
  put_matrix(p);
  // Sizes are 16.16 fixed point: a width of 1920 becomes 0x07800000. The shift is done in 64 bits
  // and put_u32 then keeps the low 32.
  put_u32(p, video ? std::uint64_t{width} << 16 : 0);
  put_u32(p, video ? std::uint64_t{height} << 16 : 0);
  return mp4_full_box("tkhd", v1 ? 1 : 0, 3, p);
}

// Delays a track that starts late with two edits: an empty one (media time -1) for the gap, then
// the media from its beginning. track_ms already includes the gap, so it is subtracted again: a
// gap of 1000 in a track of 11000 leaves 10000 for the second edit.
Bytes build_edts(std::uint64_t empty_ms, std::uint64_t track_ms) {
  Bytes p;
  put_u32(p, 2);
  put_u32(p, empty_ms);
  put_u32(p, 0xFFFFFFFF);
  put_u32(p, 0x00010000);
  put_u32(p, track_ms > empty_ms ? track_ms - empty_ms : 0);
  put_u32(p, 0);
  put_u32(p, 0x00010000);
  const auto elst = mp4_full_box("elst", 0, 0, p);
  return mp4_box("edts", elst);
}

// Here the duration is in the track's own timescale and leaves out any late start, unlike the one
// in tkhd. At 90,000 ticks per second it needs version 1 after roughly 13 hours.
Bytes build_mdhd(std::uint64_t now, std::uint32_t timescale, std::uint64_t duration, bool quicktime) {
  const bool v1 = duration >= (1ULL << 32);
  Bytes p;
  if (v1) {
    put_u64(p, now);
    put_u64(p, now);
    put_u32(p, timescale);
    put_u64(p, duration);
  } else {
    put_u32(p, now);
    put_u32(p, now);
    put_u32(p, timescale);
    put_u32(p, duration);
  }
  put_u16(p, quicktime ? 0x7FFF : 0x55C4);
  put_u16(p, 0);
  return mp4_full_box("mdhd", v1 ? 1 : 0, 0, p);
}

Bytes build_hdlr(std::string_view handler, std::string_view name, bool quicktime) {
  Bytes p;
  if (quicktime) {
    put_text(p, "mhlr");
    put_text(p, handler);
    put_text(p, "appl");
    put_zeros(p, 8);
    // QuickTime names carry a length byte in front, so the name is cut to 255 bytes to match it.
    // The MP4 branch ends the name with a zero byte instead.
    put_u8(p, std::min<std::size_t>(name.size(), 255));
    put_text(p, name.substr(0, 255));
  } else {
    put_u32(p, 0);
    put_text(p, handler);
    put_zeros(p, 12);
    put_text(p, name);
    put_u8(p, 0);
  }
  return mp4_full_box("hdlr", 0, 0, p);
}

Bytes build_data_information(bool quicktime) {
  Bytes p;
  put_u32(p, 1);
  // Flag 1 says that the media lies in this same file, which is why the entry has no location in
  // its payload.
  const auto entry = mp4_full_box(quicktime ? "alis" : "url ", 0, 1, {});
  put_bytes(p, entry);
  const auto dref = mp4_full_box("dref", 0, 0, p);
  return mp4_box("dinf", dref);
}

Bytes video_sample_entry(const VideoTrackConfig& v) {
  Bytes p;
  put_zeros(p, 6);
  // Data reference index, pointing at the single entry that build_data_information writes.
  put_u16(p, 1);
  put_zeros(p, 16);
  put_u16(p, v.width);
  put_u16(p, v.height);
  put_u32(p, 0x00480000);
  put_u32(p, 0x00480000);
  put_u32(p, 0);
  put_u16(p, 1);
  put_zeros(p, 32);
  put_u16(p, 0x0018);
  put_u16(p, 0xFFFF);
  put_bytes(p, mp4_box(v.hevc ? "hvcC" : "avcC", v.decoder_config));
  Bytes colr;
  put_text(colr, "nclx");
  put_u16(colr, 1);
  put_u16(colr, 1);
  put_u16(colr, 1);
  put_u8(colr, 0);
  put_bytes(p, mp4_box("colr", colr));
  Bytes pasp;
  put_u32(pasp, 1);
  put_u32(pasp, 1);
  put_bytes(p, mp4_box("pasp", pasp));
  return mp4_box(v.hevc ? "hvc1" : "avc1", p);
}

Bytes sound_sample_entry(const SoundTrackConfig& s, std::uint32_t track_id) {
  // The descriptors nest from the inside out: the decoder's specific config (5) goes into the
  // decoder config (4), which joins the sync layer descriptor (6) inside the elementary stream
  // descriptor (3). Each length depends on its contents, so the innermost is built first.
  Bytes dsi = mp4_descriptor(5, s.audio_specific_config);
  Bytes dcd;
  put_u8(dcd, 0x40);
  put_u8(dcd, 0x15);
  put_u24(dcd, 0);
  put_u32(dcd, std::uint64_t{s.bitrate_kbps} * 1000);
  put_u32(dcd, std::uint64_t{s.bitrate_kbps} * 1000);
  put_bytes(dcd, dsi);
  const Bytes sl = {2};
  Bytes es;
  put_u16(es, track_id & 0xFF);
  put_u8(es, 0);
  put_bytes(es, mp4_descriptor(4, dcd));
  put_bytes(es, mp4_descriptor(6, sl));
  const auto esds = mp4_full_box("esds", 0, 0, mp4_descriptor(3, es));

  Bytes p;
  put_zeros(p, 6);
  put_u16(p, 1);
  put_zeros(p, 8);
  put_u16(p, s.channels);
  put_u16(p, 16);
  put_u32(p, 0);
  // The field has 16 bits for whole hertz, so 96,000 is written as 65,535. The unclamped rate
  // still reaches the file as the timescale in mdhd.
  put_u32(p, std::uint64_t{std::min<std::uint32_t>(s.sample_rate, 65535)} << 16);
  put_bytes(p, esds);
  return mp4_box("mp4a", p);
}

// Collapses equal neighbours into (count, value) pairs, as stts and ctts store them: 3000, 3000,
// 3003 becomes (2, 3000), (1, 3003). Equal values that are not adjacent stay in separate runs.
template <class T>
std::vector<std::pair<std::uint32_t, T>> runs_of(const std::vector<T>& values) {
  std::vector<std::pair<std::uint32_t, T>> out;
  for (const auto& v : values) {
    if (!out.empty() && out.back().second == v) {
      ++out.back().first;
    } else {
      out.emplace_back(1, v);
    }
  }
  return out;
}

Bytes build_sample_tables(const Bytes& entry, const TrackTables* t, bool video) {
  Bytes stsd;
  put_u32(stsd, 1);
  put_bytes(stsd, entry);
  Bytes out = mp4_full_box("stsd", 0, 0, stsd);
  // The moov at the start still needs these four tables, so they are written with zero entries;
  // stsz takes eight bytes because a common sample size comes before its count.
  if (t == nullptr) {
    const Bytes zero4 = {0, 0, 0, 0};
    const Bytes zero8 = {0, 0, 0, 0, 0, 0, 0, 0};
    put_bytes(out, mp4_full_box("stts", 0, 0, zero4));
    put_bytes(out, mp4_full_box("stsc", 0, 0, zero4));
    put_bytes(out, mp4_full_box("stsz", 0, 0, zero8));
    put_bytes(out, mp4_full_box("stco", 0, 0, zero4));
    return mp4_box("stbl", out);
  }
  Bytes stts;
  const auto dur_runs = runs_of(t->durations);
  put_u32(stts, dur_runs.size());
  for (const auto& [n, d] : dur_runs) {
    put_u32(stts, n);
    put_u32(stts, d);
  }
  put_bytes(out, mp4_full_box("stts", 0, 0, stts));
  // Without a ctts box, presentation time equals decode time, so the table is left out when every
  // offset is zero. Version 1 makes the offsets signed, and the stored unsigned values are the
  // two's complement form of the originals.
  if (video && std::any_of(t->composition_offsets.begin(), t->composition_offsets.end(), [](auto v) { return v != 0; })) {
    Bytes ctts;
    const auto off_runs = runs_of(t->composition_offsets);
    put_u32(ctts, off_runs.size());
    for (const auto& [n, o] : off_runs) {
      put_u32(ctts, n);
      put_u32(ctts, o);
    }
    put_bytes(out, mp4_full_box("ctts", 1, 0, ctts));
  }
  // A missing stss means that every sample is a sync sample, so the table is written when just
  // some of them are.
  if (video && !t->sync_samples.empty() && t->sync_samples.size() < t->sizes.size()) {
    Bytes stss;
    put_u32(stss, t->sync_samples.size());
    for (auto s : t->sync_samples) put_u32(stss, s);
    put_bytes(out, mp4_full_box("stss", 0, 0, stss));
  }
  Bytes stsc;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;  // first chunk, samples per chunk
  // An entry is added when the samples per chunk change, and it holds until the next entry. Chunks
  // of 30, 30 and 25 samples give (1, 30) and (3, 25), with chunk numbers counted from 1.
  for (std::size_t i = 0; i < t->chunks.size(); ++i) {
    const auto n = static_cast<std::uint32_t>(t->chunks[i].second);
    if (entries.empty() || entries.back().second != n) entries.emplace_back(static_cast<std::uint32_t>(i + 1), n);
  }
  put_u32(stsc, entries.size());
  for (const auto& [first, n] : entries) {
    put_u32(stsc, first);
    put_u32(stsc, n);
    put_u32(stsc, 1);
  }
  put_bytes(out, mp4_full_box("stsc", 0, 0, stsc));
  Bytes stsz;
  // A common size of zero tells the reader that a size for each sample follows.
  put_u32(stsz, 0);
  put_u32(stsz, t->sizes.size());
  for (auto s : t->sizes) put_u32(stsz, s);
  put_bytes(out, mp4_full_box("stsz", 0, 0, stsz));
  // One chunk at or beyond 4 GiB switches the whole table to 64-bit offsets, since a table has a
  // single entry width.
  const bool wide = std::any_of(t->chunks.begin(), t->chunks.end(), [](const auto& c) { return c.first >= (1ULL << 32); });
  Bytes co;
  put_u32(co, t->chunks.size());
  for (const auto& c : t->chunks) {
    if (wide) {
      put_u64(co, c.first);
    } else {
      put_u32(co, c.first);
    }
  }
  put_bytes(out, mp4_full_box(wide ? "co64" : "stco", 0, 0, co));
  return mp4_box("stbl", out);
}

Bytes build_minf(bool video, bool quicktime, const Bytes& stbl) {
  Bytes p = video ? mp4_full_box("vmhd", 0, 1, Bytes(8, 0)) : mp4_full_box("smhd", 0, 0, Bytes(4, 0));
  if (quicktime) {
    Bytes dh;
    put_text(dh, "dhlr");
    put_text(dh, "alis");
    put_text(dh, "appl");
    put_zeros(dh, 8);
    // Length of the text on the next line; the two must change together.
    put_u8(dh, 18);
    put_text(dh, "Alias Data Handler");
    put_bytes(p, mp4_full_box("hdlr", 0, 0, dh));
  }
  put_bytes(p, build_data_information(quicktime));
  put_bytes(p, stbl);
  return mp4_box("minf", p);
}

std::uint64_t sum_of(const std::vector<std::uint32_t>& v) {
  std::uint64_t s = 0;
  for (auto d : v) s += d;
  return s;
}

// Length on the movie's timeline in milliseconds, including a late start: 24,000 ticks of delay
// plus 48,000 of media at 48,000 per second gives 1500. The floor of 1 on the timescale avoids a
// division by zero.
std::uint64_t track_ms(const TrackTables* t, std::uint32_t timescale) {
  if (t == nullptr) return 0;
  std::uint64_t total = sum_of(t->durations);
  if (t->has_start && t->start > 0) total += static_cast<std::uint64_t>(t->start);
  return total * 1000 / std::max<std::uint32_t>(timescale, 1);
}

// The default duration, size and flags are zero because build_moof writes these values for each
// sample. The 1 selects the only sample description in stsd.
Bytes build_trex(std::uint32_t track_id) {
  Bytes p;
  put_u32(p, track_id);
  put_u32(p, 1);
  put_u32(p, 0);
  put_u32(p, 0);
  put_u32(p, 0);
  return mp4_full_box("trex", 0, 0, p);
}

}  // namespace

// Keeps the low eight bits. The wider functions are built on this one and drop excess high bits in
// the same way, without an error, so callers choose the width by range first.
void put_u8(Bytes& b, std::uint64_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
void put_u16(Bytes& b, std::uint64_t v) {
  put_u8(b, v >> 8);
  put_u8(b, v);
}
void put_u24(Bytes& b, std::uint64_t v) {
  put_u8(b, v >> 16);
  put_u16(b, v);
}
void put_u32(Bytes& b, std::uint64_t v) {
  put_u16(b, v >> 16);
  put_u16(b, v);
}
void put_u64(Bytes& b, std::uint64_t v) {
  put_u32(b, v >> 32);
  put_u32(b, v);
}
void put_text(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
void put_bytes(Bytes& b, std::span<const std::uint8_t> bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }

Bytes concat_byte_vecs(std::initializer_list<std::span<const std::uint8_t>> parts) {
  Bytes out;
  for (auto p : parts) put_bytes(out, p);
  return out;
}

// The size counts its own eight header bytes and is 32 bits wide. The type is copied as it comes,
// so it has to be exactly four characters.
Bytes mp4_box(std::string_view type, std::span<const std::uint8_t> payload) {
  Bytes b;
  b.reserve(8 + payload.size());
  put_u32(b, 8 + payload.size());
  put_text(b, type);
  put_bytes(b, payload);
  return b;
}

Bytes mp4_full_box(std::string_view type, std::uint8_t version, std::uint32_t flags,
                   std::span<const std::uint8_t> payload) {
  Bytes p;
  p.reserve(4 + payload.size());
  put_u8(p, version);
  put_u24(p, flags);
  put_bytes(p, payload);
  return mp4_box(type, p);
}

// Spreads the length over four bytes of seven bits, with the top bit set on all but the last to
// say that more follow. A length of 200 becomes 80 80 81 48 in hex. Lengths must stay below 2^28.
Bytes mp4_descriptor(std::uint8_t tag, std::span<const std::uint8_t> payload) {
  const auto n = payload.size();
  Bytes d = {tag, static_cast<std::uint8_t>(0x80 | ((n >> 21) & 0x7F)), static_cast<std::uint8_t>(0x80 | ((n >> 14) & 0x7F)),
             static_cast<std::uint8_t>(0x80 | ((n >> 7) & 0x7F)), static_cast<std::uint8_t>(n & 0x7F)};
  put_bytes(d, payload);
  return d;
}

// Sample tables hold durations and no absolute times, so a gap or overlap between runs has to be
// absorbed by samples already stored; otherwise all later samples would shift against the other
// tracks.
void append_track_run(TrackTables& t, std::uint64_t offset, std::int64_t base, std::span<const RunEntry> entries,
                      bool video) {
  if (!t.has_start) {
    t.has_start = true;
    t.start = base;
  } else if (base > t.end && !t.durations.empty()) {
    // A gap, such as the one left by a fragment that failed to write, extends the last stored
    // sample up to the new base.
    const std::uint64_t grown = std::uint64_t{t.durations.back()} + static_cast<std::uint64_t>(base - t.end);
    t.durations.back() = static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, 0xFFFFFFFF));
  } else if (base < t.end) {
    std::int64_t overlap = t.end - base;
    // An overlap is taken from the newest samples backwards, leaving each at least one tick. With
    // 2500 to remove from samples of 1000, the cuts are 999, 999 and 502.
    for (auto it = t.durations.rbegin(); it != t.durations.rend() && overlap > 0; ++it) {
      const std::int64_t cut = std::min<std::int64_t>(overlap, std::int64_t{*it} - 1);
      if (cut > 0) {
        *it -= static_cast<std::uint32_t>(cut);
        overlap -= cut;
      }
    }
  }
  t.end = base;
  for (const auto& e : entries) {
    t.durations.push_back(e.duration);
    t.sizes.push_back(e.size);
    t.end += e.duration;
    if (video) {
      t.composition_offsets.push_back(static_cast<std::uint32_t>(e.composition_offset));
      // Sync samples are numbered from 1, and the size was pushed just above, so the vector's
      // length is already this sample's number.
      if (e.flags == kSyncSampleFlags) t.sync_samples.push_back(static_cast<std::uint32_t>(t.sizes.size()));
    }
  }
  // The data of a run is contiguous in the file, so one run becomes one chunk.
  t.chunks.emplace_back(offset, entries.size());
}

Bytes mp4_ftyp(bool hevc_video) {
  Bytes p;
  put_text(p, "iso6");
  put_u32(p, 0);
  put_text(p, "iso6");
  put_text(p, "isom");
  put_text(p, "iso2");
  put_text(p, "mp41");
  put_text(p, hevc_video ? "hvc1" : "avc1");
  return mp4_box("ftyp", p);
}

// The padding box brings the total to 36 bytes, the same as mp4_ftyp. finish_mp4 writes this over
// the old ftyp in place, so the two lengths must stay equal.
Bytes quicktime_ftyp() {
  Bytes p;
  put_text(p, "qt  ");
  put_u32(p, 0x20050300);
  put_text(p, "qt  ");
  Bytes out = mp4_box("ftyp", p);
  put_bytes(out, mp4_box("free", Bytes(8, 0)));
  return out;
}

Bytes write_mp4_moov(const std::optional<VideoTrackConfig>& video, const std::vector<SoundTrackConfig>& sound,
                     const std::vector<Chapter>& chapters, const std::vector<TrackTables>* tables, bool quicktime) {
  const auto unix_s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::uint64_t now = unix_s < 0 ? 0 : static_cast<std::uint64_t>(unix_s) + kSecondsFrom1904;
  // Slot 0 belongs to video even in a file without it, so a tables vector needs one element more
  // than there are sound tracks.
  const TrackTables* vt = tables ? &(*tables)[0] : nullptr;
  const std::uint64_t video_ms = video ? track_ms(vt, kVideoTimescale) : 0;
  std::uint64_t movie_ms = video_ms;
  std::vector<std::uint64_t> sound_ms;
  for (std::size_t k = 0; k < sound.size(); ++k) {
    sound_ms.push_back(track_ms(tables ? &(*tables)[k + 1] : nullptr, sound[k].sample_rate));
    movie_ms = std::max(movie_ms, sound_ms.back());
  }
  Bytes body = mvhd(now, movie_ms, static_cast<std::uint32_t>(sound.size() + 2));
  Bytes mvex;
  if (video) {
    const auto tkhd = build_tkhd(now, 1, video_ms, true, video->width, video->height);
    const auto mdhd = build_mdhd(now, kVideoTimescale, vt ? sum_of(vt->durations) : 0, quicktime);
    const auto hdlr = build_hdlr("vide", "Corvalith video", quicktime);
    const auto minf = build_minf(true, quicktime, build_sample_tables(video_sample_entry(*video), vt, true));
    const auto mdia = mp4_box("mdia", concat_byte_vecs({mdhd, hdlr, minf}));
    put_bytes(body, mp4_box("trak", concat_byte_vecs({tkhd, mdia})));
    if (!tables) put_bytes(mvex, build_trex(1));
  }
  for (std::size_t k = 0; k < sound.size(); ++k) {
    const auto& s = sound[k];
    const auto id = static_cast<std::uint32_t>(k + 2);
    const TrackTables* st = tables ? &(*tables)[k + 1] : nullptr;
    Bytes trak = build_tkhd(now, id, sound_ms[k], false, 0, 0);
    if (st && st->has_start && st->start > 0) {
      const auto empty_ms = static_cast<std::uint64_t>(st->start) * 1000 / std::max<std::uint32_t>(s.sample_rate, 1);
      // A delay that rounds down to 0 ms gets no edit list: 40 samples at 48,000 per second is
      // less than a millisecond.
      if (empty_ms > 0) put_bytes(trak, build_edts(empty_ms, sound_ms[k]));
    }
    const auto mdhd = build_mdhd(now, s.sample_rate, st ? sum_of(st->durations) : 0, quicktime);
    const auto hdlr = build_hdlr("soun", s.name.empty() ? "Corvalith sound" : s.name, quicktime);
    const auto minf = build_minf(false, quicktime, build_sample_tables(sound_sample_entry(s, id), st, false));
    put_bytes(trak, mp4_box("mdia", concat_byte_vecs({mdhd, hdlr, minf})));
    put_bytes(body, mp4_box("trak", trak));
    if (!tables) put_bytes(mvex, build_trex(id));
  }
  // mvex announces that fragments follow. The final moov describes all samples itself and leaves
  // it out, and chapters are written in that case only.
  if (!tables) {
    put_bytes(body, mp4_box("mvex", mvex));
  } else if (!chapters.empty()) {
    Bytes chpl;
    put_zeros(chpl, 4);
    const auto n = std::min(chapters.size(), kMostChapters);
    put_u8(chpl, n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& c = chapters[i];
      // Chapter times are in units of 100 ns, so 1.5 s, or 1,500,000 microseconds, is stored as
      // 15,000,000. Negative times become 0.
      put_u64(chpl, c.time_us < 0 ? 0 : static_cast<std::uint64_t>(c.time_us) * 10);
      const auto title = std::string_view(c.title).substr(0, 255);
      put_u8(chpl, title.size());
      put_text(chpl, title);
    }
    put_bytes(body, mp4_box("udta", mp4_full_box("chpl", 1, 0, chpl)));
  }
  return mp4_box("moov", body);
}

// The box's length depends on the number of runs and entries, not on the values in them.
// write_mp4_fragment relies on this when it measures a first build to find the data offsets. A
// field whose width varied with data_offset would break that.
Bytes build_moof(std::uint32_t sequence, std::span<const TrackRun> runs) {
  Bytes mfhd_payload;
  put_u32(mfhd_payload, sequence);
  Bytes body = mp4_full_box("mfhd", 0, 0, mfhd_payload);
  for (const auto& r : runs) {
    Bytes tfhd;
    put_u32(tfhd, r.track_id);
    Bytes tfdt;
    put_u64(tfdt, static_cast<std::uint64_t>(r.base));
    Bytes trun;
    put_u32(trun, r.entries.size());
    put_u32(trun, static_cast<std::uint32_t>(r.data_offset));
    for (const auto& e : r.entries) {
      put_u32(trun, e.duration);
      put_u32(trun, e.size);
      put_u32(trun, e.flags);
      put_u32(trun, static_cast<std::uint32_t>(e.composition_offset));
    }
    // The tfhd flag makes data offsets count from the first byte of this moof. The trun flags
    // announce the data offset and the four fields written for each sample, so they must match the
    // loop above.
    put_bytes(body, mp4_box("traf", concat_byte_vecs({mp4_full_box("tfhd", 0, 0x020000, tfhd),
                                                      mp4_full_box("tfdt", 1, 0, tfdt),
                                                      mp4_full_box("trun", 1, 0x000F01, trun)})));
  }
  return mp4_box("moof", body);
}

}  // namespace corvalith::ziroraraz
