// One whole FLV tag as a file or a pipe carries it: the 11-byte tag header,
// the body and the previous-tag size.
#pragma once

#include <cstdint>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

inline constexpr std::uint8_t kFlvAudioTag = 8;
inline constexpr std::uint8_t kFlvVideoTag = 9;
inline constexpr std::uint8_t kFlvScriptTag = 18;

// Type, 24-bit size, 24-bit time with its 8-bit extension, stream id 0, the
// body, then the body size plus 11.
[[nodiscard]] Bytes flv_tag_bytes(std::uint8_t tag_type, std::uint32_t timestamp_ms, ByteView body);

// The 13 bytes an FLV file starts with: signature, version 1, the audio and
// video flags, header size 9 and a zero previous-tag size.
[[nodiscard]] Bytes flv_file_header(bool audio, bool video);

}  // namespace corvalith::golive
