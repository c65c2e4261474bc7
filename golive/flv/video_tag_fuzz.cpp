// Fuzzes the readers of video tag bodies as a publisher sends them: the codec
// and track of legacy and enhanced tags, the picture size in an AVC record's
// SPS, and the sequence header and coded frames re-packed as Annex-B. The
// input is cut into tags by a two-byte length before each.
#include <cstdint>
#include <optional>

#include "golive/flv/video_config.hpp"
#include "golive/flv/video_tag.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  ByteView rest(data, size);
  std::optional<VideoConfig> config;
  while (rest.size() >= 2) {
    const std::size_t n = std::min<std::size_t>((std::size_t{rest[0]} << 8 | rest[1]), rest.size() - 2);
    const ByteView tag = rest.subspan(2, n);
    rest = rest.subspan(2 + n);
    (void)avc_picture_size(tag);
    (void)codec_of_fourcc(tag);
    (void)video_track_of(tag);
    if (is_video_sequence_start(tag)) {
      if (auto c = parse_video_config(tag)) config = std::move(c);
    } else if (config) {
      (void)video_tag_to_annexb(*config, tag, (n & 1) != 0);
    }
  }
  return 0;
}
