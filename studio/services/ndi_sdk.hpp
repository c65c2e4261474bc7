// The NDI runtime's entry points and structures as the NDI SDK documents them
// (64-bit layout). The runtime is never linked: the program binds these names at
// run time, and only when an NDI feature is used.
#pragma once

#include <cstdint>

namespace corvalith::studio::ndi {

// The first character lands in the lowest byte, so on a little-endian machine the code reads in
// order in memory: 'R', 'G', 'B', 'A' gives 0x41424752. The casts through uint8_t keep a negative
// char from spreading its sign into the upper bytes.
constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}
inline constexpr std::uint32_t kRgbx = fourcc('R', 'G', 'B', 'X');
inline constexpr std::uint32_t kRgba = fourcc('R', 'G', 'B', 'A');
inline constexpr std::uint32_t kFloatPlanar = fourcc('F', 'L', 'T', 'p');

// What recv_capture_v3 returns; it tells which of the two frame structures was filled and so which
// free function is due.
inline constexpr int kFrameNone = 0;
inline constexpr int kFrameVideo = 1;
inline constexpr int kFrameAudio = 2;
inline constexpr int kFrameError = 4;
inline constexpr int kColourRgbxRgba = 2;
inline constexpr int kBandwidthHighest = 100;
inline constexpr int kProgressive = 1;

extern "C" {

// The strings are borrowed: whoever fills the structure keeps them alive during the call.
struct Source {
  const char* ndi_name;
  const char* url_address;
};

struct FindCreate {
  bool show_local_sources;
  const char* groups;
  const char* extra_ips;
};

struct RecvCreate {
  Source source_to_connect_to;
  int color_format;
  int bandwidth;
  bool allow_video_fields;
  const char* recv_name;
};

// Passed to the library as raw memory, so the order and types of the fields must not change. In
// the 64-bit layout 4 bytes of padding follow frame_format_type, which puts timecode at offset 32
// and data at 40.
struct VideoFrame {
  int xres;
  int yres;
  std::uint32_t fourcc;
  int frame_rate_n;
  int frame_rate_d;
  float picture_aspect_ratio;
  int frame_format_type;
  std::int64_t timecode;
  std::uint8_t* data;
  // Bytes from one row to the next, which may exceed xres * 4; ndi_video_to_rgba takes 0 or less
  // as tightly packed.
  int line_stride_in_bytes;
  const char* metadata;
  std::int64_t timestamp;
};

// Unlike in VideoFrame, fourcc comes after timecode, so the two structures share no common start
// beyond their sizes.
struct AudioFrame {
  int sample_rate;
  int no_channels;
  int no_samples;
  std::int64_t timecode;
  std::uint32_t fourcc;
  std::uint8_t* data;
  // Bytes, not samples, from one channel's plane to the next: planes of 448 floats are 1792 apart.
  int channel_stride_in_bytes;
  const char* metadata;
  std::int64_t timestamp;
};

struct SendCreate {
  const char* ndi_name;
  const char* groups;
  bool clock_video;
  bool clock_audio;
};

using Initialize = bool (*)();
using FindCreateV2 = void* (*)(const FindCreate*);
using FindWaitForSources = bool (*)(void*, std::uint32_t);
using FindGetCurrentSources = const Source* (*)(void*, std::uint32_t*);
using FindDestroy = void (*)(void*);
using RecvCreateV3 = void* (*)(const RecvCreate*);
using RecvCaptureV3 = int (*)(void*, VideoFrame*, AudioFrame*, void*, std::uint32_t);
using RecvFreeVideoV2 = void (*)(void*, const VideoFrame*);
using RecvFreeAudioV3 = void (*)(void*, const AudioFrame*);
using RecvDestroy = void (*)(void*);
using SendCreateFn = void* (*)(const SendCreate*);
using SendSendVideoV2 = void (*)(void*, const VideoFrame*);
using SendDestroy = void (*)(void*);

}  // extern "C"

}  // namespace corvalith::studio::ndi
