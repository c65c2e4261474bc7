// Tests only: a stand-in NDI runtime with the SDK's entry points. It announces
// one source, whose receiver hands out a 4 x 2 RGBX picture with wide rows and a
// mono sound frame in turn, and counts the video frames sent to it.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "studio/services/ndi_sdk.hpp"

using namespace corvalith::studio::ndi;

namespace {
std::atomic<int> g_sent{0};
std::atomic<int> g_finds{0};
int g_instance = 0;
std::uint8_t g_pixels[2 * 32];
float g_sound[480];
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
  for (int i = 0; i < 480; ++i) g_sound[i] = static_cast<float>(i);
  *a = AudioFrame{48000, 1, 480, 0, kFloatPlanar, reinterpret_cast<std::uint8_t*>(g_sound), 0, nullptr, 0};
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
