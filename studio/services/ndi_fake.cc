// Tests only: a stand-in NDI runtime with the SDK's entry points. It announces
// one source, whose receiver hands out a 4 x 2 RGBX picture with wide rows and a
// sound frame in turn, and counts the video frames sent to it. The sound is a 1 kHz
// tone at half of full scale on the first two of three planes (the third at full
// scale), 44.1 kHz, 10 ms a frame, handed out no faster than it would play.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "studio/services/ndi_sdk.hpp"

using namespace corvalith::studio::ndi;

namespace {
std::atomic<int> g_sent{0};
std::atomic<int> g_finds{0};
int g_instance = 0;
std::uint8_t g_pixels[2 * 32];
constexpr int kRate = 44100;
constexpr int kFrameSamples = 441;
constexpr int kPlaneFloats = 448;  // planes wider than the frame: the stride counts
float g_sound[3 * kPlaneFloats];
std::int64_t g_sound_frames = 0;
std::chrono::steady_clock::time_point g_sound_start;
const Source g_sources[] = {{"FAKE-HOST (Corvalith Test)", nullptr}};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) bool NDIlib_initialize() { return true; }
__attribute__((visibility("default"))) void* NDIlib_find_create_v2(const FindCreate*) { return &g_instance; }
__attribute__((visibility("default"))) bool NDIlib_find_wait_for_sources(void*, std::uint32_t) {
  ++g_finds;
  return true;
}
__attribute__((visibility("default"))) const Source* NDIlib_find_get_current_sources(void*, std::uint32_t* n) {
  *n = g_finds.load() > 0 ? 1 : 0;
  return g_sources;
}
__attribute__((visibility("default"))) void NDIlib_find_destroy(void*) {}
__attribute__((visibility("default"))) void* NDIlib_recv_create_v3(const RecvCreate* s) {
  if (s->source_to_connect_to.ndi_name == nullptr ||
      std::strcmp(s->source_to_connect_to.ndi_name, g_sources[0].ndi_name) != 0) {
    return nullptr;
  }
  g_sound_frames = 0;  // each receiver's sound starts on its own clock
  return &g_instance;
}
__attribute__((visibility("default"))) int NDIlib_recv_capture_v3(void*, VideoFrame* v, AudioFrame* a, void*,
                                                                  std::uint32_t) {
  static std::atomic<int> turn{0};
  if (turn++ % 2 == 0) {
    for (int i = 0; i < 64; ++i) g_pixels[i] = static_cast<std::uint8_t>(i);
    *v = VideoFrame{4, 2, kRgbx, 30, 1, 2.0F, kProgressive, 0, g_pixels, 32, nullptr, 0};
    return kFrameVideo;
  }
  // One receiver at a time reads sound here.
  if (g_sound_frames == 0) g_sound_start = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(g_sound_start + std::chrono::milliseconds(10 * g_sound_frames));
  for (int i = 0; i < kFrameSamples; ++i) {
    const double t = static_cast<double>(g_sound_frames * kFrameSamples + i) / kRate;
    const auto v = static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 * t));
    g_sound[i] = v;
    g_sound[kPlaneFloats + i] = v;
    g_sound[2 * kPlaneFloats + i] = 1.0F;
  }
  ++g_sound_frames;
  *a = AudioFrame{
      kRate, 3, kFrameSamples, 0, kFloatPlanar, reinterpret_cast<std::uint8_t*>(g_sound), kPlaneFloats * 4, nullptr, 0};
  return kFrameAudio;
}
__attribute__((visibility("default"))) void NDIlib_recv_free_video_v2(void*, const VideoFrame*) {}
#ifndef FAKE_NDI_WITHOUT_FREE_AUDIO
__attribute__((visibility("default"))) void NDIlib_recv_free_audio_v3(void*, const AudioFrame*) {}
#endif
__attribute__((visibility("default"))) void NDIlib_recv_destroy(void*) {}
__attribute__((visibility("default"))) void* NDIlib_send_create(const SendCreate*) { return &g_instance; }
__attribute__((visibility("default"))) void NDIlib_send_send_video_v2(void*, const VideoFrame* f) {
  if (f->fourcc == kRgba && f->data != nullptr) ++g_sent;
}
__attribute__((visibility("default"))) void NDIlib_send_destroy(void*) {}
__attribute__((visibility("default"))) int fake_ndi_sent_frames() { return g_sent.load(); }
}
