/*
 * Writes FLV tags and the file header byte by byte into fresh buffers.
 */
#include "golive/flv/flv_tag_bytes.hpp"

namespace corvalith::golive {

Bytes flv_tag_bytes(std::uint8_t tag_type, std::uint32_t timestamp_ms, ByteView body) {
  Bytes out;
  out.reserve(body.size() + 15);
  put_u8(out, tag_type);
  put_u24(out, static_cast<std::uint32_t>(body.size()));
  // The low 24 bits go first and the top 8 follow, so 0x01020304 is written as 02 03 04 01.
  put_u24(out, timestamp_ms & 0xFFFFFFU);
  put_u8(out, timestamp_ms >> 24);
  put_u24(out, 0);
  put_bytes(out, body);
  put_u32(out, static_cast<std::uint32_t>(body.size() + 11));
  return out;
}

Bytes flv_file_header(bool audio, bool video) {
  Bytes out{'F', 'L', 'V', 1, static_cast<std::uint8_t>((audio ? 4 : 0) | (video ? 1 : 0))};
  put_u32(out, 9);
  put_u32(out, 0);
  return out;
}

}  // namespace corvalith::golive
