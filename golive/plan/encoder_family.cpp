/*
 * Sorts encoders by lower-cased pieces of their id, falling back on the recorded backend and the
 * graphics card when the id does not settle it.
 */
#include "golive/plan/encoder_family.hpp"

#include <string>

#include "base/text/ascii.hpp"

namespace corvalith::golive {

bool encoder_class(std::string_view encoder_id) {
  const std::string id = base::ascii_lower(encoder_id);
  return id.contains("x264") || id.contains("software") || id.contains("svt");
}

bool is_nvenc_encoder(std::string_view encoder_id, std::optional<std::string_view> backend, bool nvidia_gpu) {
  const std::string id = base::ascii_lower(encoder_id);
  if (id.contains("nvenc")) return true;
  // A recorded backend decides before the other names: "h264_vaapi" recorded as "nvenc" counts as
  // NVENC.
  if (backend) return *backend == "nvenc";
  for (std::string_view other : {"qsv", "amf", "vaapi", "videotoolbox"}) {
    if (id.contains(other)) return false;
  }
  return nvidia_gpu;
}

}  // namespace corvalith::golive
