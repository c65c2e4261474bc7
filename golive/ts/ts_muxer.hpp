// The MPEG transport stream of one SRT or RIST output: one program with one
// video (AVC or HEVC) and one AAC stream, PAT and PMT before every keyframe,
// made from the hub's FLV tags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "golive/flv/video_config.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kTsPacket = 188;
inline constexpr std::size_t kTsPayload = 7 * kTsPacket;  // 1,316 bytes: one SRT or RTP payload
inline constexpr std::uint16_t kPmtPid = 0x1000;
inline constexpr std::uint16_t kVideoPid = 0x0100;
inline constexpr std::uint16_t kAudioPid = 0x0101;

struct AudioConfig {
  std::uint8_t aac_profile = 1;    // object type − 1
  std::uint8_t sampling_index = 4;
  std::uint8_t channels = 2;
  bool operator==(const AudioConfig&) const = default;
};

struct TsMuxer {
  std::optional<VideoConfig> video;
  std::optional<AudioConfig> audio;
  bool base_set = false;
  std::uint32_t base_ms = 0;
  std::array<std::uint8_t, 4> cc{};  // PAT, PMT, video, audio
  bool started = false;
};

// Whole 188-byte packets, possibly none.
[[nodiscard]] Bytes mux_video_tag(TsMuxer& mux, std::uint32_t ts_ms, ByteView tag);
[[nodiscard]] Bytes mux_audio_tag(TsMuxer& mux, std::uint32_t ts_ms, ByteView tag);

// The PES as TS packets on `pid`, the PCR and the random-access flag in the first.
[[nodiscard]] Bytes packetize_pes(TsMuxer& mux, std::uint16_t pid, std::size_t counter, ByteView pes, bool with_pcr,
                                  std::uint64_t pcr_base, bool random_access);

// The PAT then the PMT, with counters 0 and 1.
[[nodiscard]] Bytes write_ts_tables(TsMuxer& mux);

// The MPEG-2 CRC-32 of the sections.
[[nodiscard]] std::uint32_t mpeg_crc32(ByteView bytes);

// Cuts the pending bytes into 1,316-byte payloads, keeping the remainder.
[[nodiscard]] std::vector<Bytes> take_ts_payloads(Bytes& pending);

}  // namespace corvalith::golive
