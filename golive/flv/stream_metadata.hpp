// The onMetaData record of a stream: what a publisher says about its picture
// and sound. The hub keeps it whole for its readers.
#pragma once

#include <optional>
#include <string>

namespace corvalith::golive {

struct StreamMetadata {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> video_codec_id;
  std::optional<double> frame_rate;
  std::optional<double> video_data_rate;  // kbps
  std::optional<double> audio_codec_id;
  std::optional<double> audio_data_rate;  // kbps
  std::optional<double> audio_sample_rate;
  std::optional<double> audio_channels;
  std::optional<bool> stereo;
  std::optional<std::string> encoder;
  bool operator==(const StreamMetadata&) const = default;
};

}  // namespace corvalith::golive
