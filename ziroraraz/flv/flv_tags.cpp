/*
 * Builds tag bodies by writing the header bytes into a vector and appending the payload unchanged.
 * Both video builders take the same path: times_of makes the packet's times relative to the base,
 * the builder writes its header, and finish adds the payload and the time stamp. Nothing is
 * remembered between calls, so the caller must pass the same base for all packets of a stream, or
 * their time stamps won't line up.
 */
#include "ziroraraz/flv/flv_tags.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

// The largest positive value of a signed 24-bit field: 8,388,607 ms, about 2 h 20 min.
constexpr std::int64_t kLargestCts = 0x7FFFFF;
// 2^32 ms: a time stamp from here on does not fit the tag.
constexpr std::int64_t kTimestampLimitUs = 4'294'967'296'000LL;

struct Times {
  std::int64_t dts_ms;
  std::int64_t cts;  // whole ms of pts minus whole ms of dts
  bool fits;
};

// Each time is cut to whole ms before subtracting, so dts_ms + cts is exactly the pts in ms. With
// dts 1,999 µs and pts 2,000 µs, cts is 2 - 1 = 1, where dividing the 1 µs difference would give
// 0.
Times times_of(const EncodedVideoPacket& p, std::int64_t base_us) {
  const auto dts_rel = std::max<std::int64_t>(p.dts_us - base_us, 0);
  const auto pts_rel = std::max<std::int64_t>(p.pts_us - base_us, 0);
  const auto dts_ms = dts_rel / 1000;
  // The range test uses the difference before it is raised to 0, so a packet from before the base
  // still fits and gets time stamp 0.
  return {dts_ms, pts_rel / 1000 - dts_ms, p.dts_us - base_us < kTimestampLimitUs};
}

// Writes three bytes, highest first; a negative cts (pts before dts) becomes 0.
void put_cts(std::vector<std::uint8_t>& out, std::int64_t cts) {
  const auto v = static_cast<std::uint32_t>(std::clamp<std::int64_t>(cts, 0, kLargestCts));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The array type takes a literal of exactly four characters plus its terminator, which isn't
// written.
void put_fourcc(std::vector<std::uint8_t>& out, const char (&cc)[5]) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(cc[k]));
}

// A body that starts with `first` and `second` and has room for `more` bytes.
// Built byte by byte: g++ 12 at -O2 misreads growing a vector made from a
// brace list as writing out of its bounds.
std::vector<std::uint8_t> body_of(std::uint8_t first, std::uint8_t second, std::size_t more) {
  std::vector<std::uint8_t> out;
  out.reserve(2 + more);
  out.push_back(first);
  out.push_back(second);
  return out;
}

VideoTagBody finish(std::vector<std::uint8_t> body, const Times& t, std::span<const std::uint8_t> payload) {
  body.insert(body.end(), payload.begin(), payload.end());
  VideoTagBody out{std::move(body), std::nullopt};
  // The cast loses nothing: below the limit, dts_ms is at most 4,294,967,295. Past it the body is
  // still complete and just the time stamp is left out.
  if (t.fits) out.timestamp_ms = static_cast<std::uint32_t>(t.dts_ms);
  return out;
}

}  // namespace

std::vector<std::uint8_t> flv_aac_header_body(std::span<const std::uint8_t> config) {
  std::vector<std::uint8_t> out = body_of(0xAF, 0x00, config.size());
  out.insert(out.end(), config.begin(), config.end());
  return out;
}

std::vector<std::uint8_t> ertmp_track_audio_body(std::uint8_t track, bool sequence_start,
                                                 std::span<const std::uint8_t> payload) {
  // The 5 extra bytes are the four-character code and the track number.
  std::vector<std::uint8_t> out = body_of(0x95, sequence_start ? 0x00 : 0x01, 5 + payload.size());
  put_fourcc(out, "mp4a");
  out.push_back(track);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

VideoTagBody ertmp_track_avc_body(std::uint8_t track, const EncodedVideoPacket& p, std::int64_t base_us) {
  const auto t = times_of(p, base_us);
  const bool with_cts = t.cts > 0;
  // The second byte tells the reader whether three cts bytes follow, so it and the put_cts call
  // below must go by the same flag. The 8 extra bytes are code, track and cts; without a cts, 3
  // stay unused.
  std::vector<std::uint8_t> out = body_of(p.keyframe ? 0x96 : 0xA6, with_cts ? 0x01 : 0x03, 8 + p.payload.size());
  put_fourcc(out, "avc1");
  out.push_back(track);
  if (with_cts) put_cts(out, t.cts);
  return finish(std::move(out), t, p.payload);
}

VideoTagBody flv_video_body(bool hevc, const EncodedVideoPacket& p, std::int64_t base_us) {
  const auto t = times_of(p, base_us);
  std::vector<std::uint8_t> out;
  if (hevc) {
    const bool with_cts = t.cts > 0;
    // Here one byte carries both the keyframe mark and whether a cts follows: a keyframe without
    // cts gives 0x93, another frame with cts 0xA1.
    out.push_back(static_cast<std::uint8_t>(with_cts ? (p.keyframe ? 0x91 : 0xA1) : (p.keyframe ? 0x93 : 0xA3)));
    put_fourcc(out, "hvc1");
    if (with_cts) put_cts(out, t.cts);
  } else {
    out.push_back(static_cast<std::uint8_t>(p.keyframe ? 0x17 : 0x27));
    out.push_back(0x01);
    // The classic form has no variant without cts, so a zero is written out too and the payload
    // starts at the sixth byte.
    put_cts(out, t.cts);
  }
  return finish(std::move(out), t, p.payload);
}

}  // namespace corvalith::ziroraraz
