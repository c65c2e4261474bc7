// Box builders of the MP4 writer: every box bottom-up as a byte vector, the moov of
// the start (empty tables, mvex) and of the finish (full sample tables, chapters),
// and the moof of one fragment.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ziroraraz/encode/recording/recording_writer.hpp"

namespace corvalith::ziroraraz {

using Bytes = std::vector<std::uint8_t>;

// Big-endian appends.
void put_u8(Bytes& b, std::uint64_t v);
void put_u16(Bytes& b, std::uint64_t v);
void put_u24(Bytes& b, std::uint64_t v);
void put_u32(Bytes& b, std::uint64_t v);
void put_u64(Bytes& b, std::uint64_t v);
void put_text(Bytes& b, std::string_view text);
void put_bytes(Bytes& b, std::span<const std::uint8_t> bytes);
[[nodiscard]] Bytes concat_byte_vecs(std::initializer_list<std::span<const std::uint8_t>> parts);

[[nodiscard]] Bytes mp4_box(std::string_view type, std::span<const std::uint8_t> payload);
[[nodiscard]] Bytes mp4_full_box(std::string_view type, std::uint8_t version, std::uint32_t flags,
                                 std::span<const std::uint8_t> payload);
[[nodiscard]] Bytes mp4_descriptor(std::uint8_t tag, std::span<const std::uint8_t> payload);

struct TrackTables {
  bool has_start = false;
  std::int64_t start = 0;
  std::vector<std::uint32_t> durations;
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint32_t> composition_offsets;
  std::vector<std::uint32_t> sync_samples;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> chunks;  // (file offset, samples)
  std::int64_t end = 0;
};

struct RunEntry {
  std::uint32_t duration = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
  std::int32_t composition_offset = 0;
};

inline constexpr std::uint32_t kSyncSampleFlags = 0x02000000;
inline constexpr std::uint32_t kOtherSampleFlags = 0x01010000;
inline constexpr std::uint32_t kVideoTimescale = 90000;
inline constexpr std::size_t kMoovReserve = 16384;

void append_track_run(TrackTables& t, std::uint64_t offset, std::int64_t base, std::span<const RunEntry> entries,
                      bool video);

[[nodiscard]] Bytes mp4_ftyp(bool hevc_video);
[[nodiscard]] Bytes quicktime_ftyp();
// `tables`: none for the start's moov (mvex, empty tables), else video first then each
// sound track.
[[nodiscard]] Bytes write_mp4_moov(const std::optional<VideoTrackConfig>& video,
                                   const std::vector<SoundTrackConfig>& sound, const std::vector<Chapter>& chapters,
                                   const std::vector<TrackTables>* tables, bool quicktime);

struct TrackRun {
  std::uint32_t track_id = 0;
  std::int64_t base = 0;
  std::vector<RunEntry> entries;
  std::int32_t data_offset = 0;
};
[[nodiscard]] Bytes build_moof(std::uint32_t sequence, std::span<const TrackRun> runs);

}  // namespace corvalith::ziroraraz
