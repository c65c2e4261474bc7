#include "studio/services/ndi_threads.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <variant>

#include "studio/services/ndi_runtime.hpp"
#include "studio/services/services_testing.hpp"
#include "ziroraraz/audio/mixer/meters.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

TEST(NdiFrames, VideoBecomesPackedRgba) {
  std::uint8_t px[16];
  // Bytes count from 1 to 16, so each expected value below also tells which input byte it came
  // from.
  for (int i = 0; i < 16; ++i) px[i] = static_cast<std::uint8_t>(i + 1);
  // Two pixels need 8 bytes but the stride is 16, so the second half of px is row padding and must
  // not show up in the result. Bytes 4 and 8 are the unused X bytes, which become 255.
  ndi::VideoFrame f{2, 1, ndi::kRgbx, 30, 1, 2.0F, ndi::kProgressive, 0, px, 16, nullptr, 0};
  EXPECT_EQ(ndi_video_to_rgba(f), (std::vector<std::uint8_t>{1, 2, 3, 255, 5, 6, 7, 255}));
  f.fourcc = ndi::kRgba;
  f.line_stride_in_bytes = 0;  // read as a packed row
  EXPECT_EQ(ndi_video_to_rgba(f), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // One byte short of the 2 x 4 bytes a row needs.
  f.line_stride_in_bytes = 7;
  EXPECT_FALSE(ndi_video_to_rgba(f));
  // The stride is made valid again so that the format alone is the reason for the next refusal.
  f.line_stride_in_bytes = 8;
  f.fourcc = ndi::fourcc('U', 'Y', 'V', 'Y');
  EXPECT_FALSE(ndi_video_to_rgba(f));
}

TEST(NdiFrames, SoundBecomesInterleavedStereo) {
  std::vector<float> planes(6 * 480);
  // Each sample holds its own index, so plane p starts at the value p x 480 and a mix-up of planes
  // shows in the number.
  for (std::size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<float>(i);
  // The channel stride is 0, and the planes lie back to back, 480 samples apart.
  ndi::AudioFrame a{48000, 1, 480, 0, ndi::kFloatPlanar, reinterpret_cast<std::uint8_t*>(planes.data()), 0, nullptr, 0};
  const auto mono = ndi_audio_to_stereo(a);
  ASSERT_TRUE(mono);
  ASSERT_EQ(mono->size(), 960U);
  // Interleaved items 10 and 11 are the left and right of sample 5, both taken from the single
  // plane.
  EXPECT_EQ((*mono)[10], 5.0F);
  EXPECT_EQ((*mono)[11], 5.0F);
  a.no_channels = 6;
  const auto six = ndi_audio_to_stereo(a);
  ASSERT_TRUE(six);
  EXPECT_EQ((*six)[1], 480.0F);  // the second plane, the rest dropped
  a.fourcc = ndi::fourcc('F', 'L', 'T', 'i');
  EXPECT_FALSE(ndi_audio_to_stereo(a));
  EXPECT_EQ(ndi_output_rate(0), 1U);
  EXPECT_EQ(ndi_output_rate(240), 120U);
}

// One process, one runtime: missing, then a library without one entry point, then
// the stand-in, through which a source is found, received and sent to.
TEST(NdiRuntime, ARuntimeIsFoundLoadedAndUsed) {
  ::unsetenv("NDI_RUNTIME_DIR_V5");
  ::setenv("NDI_RUNTIME_DIR_V6", "/nonexistent", 1);
  // The failed lookups must not be remembered: the same process has to succeed further down once
  // the variable points at a usable directory.
  auto none = ndi_runtime();
  ASSERT_FALSE(none) << "an NDI runtime is installed here";
  EXPECT_TRUE(none.error().starts_with("NDI isn't installed: install NDI Tools from ")) << none.error();

  ::setenv("NDI_RUNTIME_DIR_V6", CORVALITH_BROKEN_NDI_DIR, 1);
  auto broken = ndi_runtime();
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("NDI's library has no b\"NDIlib_recv_free_audio_v3\\0\" (")) << broken.error();

  ::setenv("NDI_RUNTIME_DIR_V6", "/nonexistent", 1);
  ::setenv("NDI_RUNTIME_DIR_V5", CORVALITH_FAKE_NDI_DIR, 1);
  EXPECT_EQ(ndi_runtime().error().substr(0, 18), "NDI isn't installe");  // V5 names libndi.so.5
  ::setenv("NDI_RUNTIME_DIR_V6", CORVALITH_FAKE_NDI_DIR, 1);
  auto runtime = ndi_runtime();
  ASSERT_TRUE(runtime) << runtime.error();
  // A second call hands out the same loaded runtime and doesn't load another.
  EXPECT_EQ(ndi_runtime()->get(), runtime->get());

  const auto sources = find_ndi_sources();
  ASSERT_TRUE(sources) << sources.error();
  EXPECT_EQ(*sources, std::vector<std::string>{"FAKE-HOST (Corvalith Test)"});

  auto input = std::make_shared<ziroraraz::ExternalFeed>();
  NdiReceiveJob job{"FAKE-HOST (Corvalith Test)", std::make_shared<FeedTarget>(input),
                    std::make_shared<std::atomic<bool>>(false)};
  // The thread works on its own copy of the job, but the stop flag is held by shared_ptr, so the
  // store below reaches it.
  std::thread receiver([job] { run_ndi_receiver(job); });
  std::optional<ziroraraz::SourcePicture> got;
  // Waits at most 200 x 10 ms, about two seconds, and leaves at the first picture.
  for (int i = 0; i < 200 && !got; ++i) {
    std::this_thread::sleep_for(10ms);
    got = input->take_picture(0);
  }
  // The flag has to be set before the join, which otherwise waits on a receiver that is still
  // running.
  job.stop->store(true);
  receiver.join();
  ASSERT_TRUE(got);
  const auto& rgba = std::get<ziroraraz::RgbaPicture>(*got);
  EXPECT_EQ(rgba.width, 4U);
  EXPECT_EQ(rgba.height, 2U);
  EXPECT_EQ((*rgba.bytes)[16], 32);  // the second row starts one stride in
  EXPECT_EQ((*rgba.bytes)[3], 255);

  auto engine = testing::engine_showing(R"({"current_program_scene":"Main","sources":[
    {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Red","id":1}]}}]})",
                                        64, 36);
  ASSERT_TRUE(engine);
  auto sender = make_ndi_sender("Corvalith Program");
  ASSERT_TRUE(sender);
  NdiOutputJob out{engine,
                   std::make_shared<std::atomic<bool>>(true),
                   std::make_shared<std::atomic<bool>>(false),
                   *sender,
                   30,
                   30,
                   64,
                   36};
  // Empties only the test's own optional; the sender was copied into the job, and that copy is
  // what the thread publishes through.
  sender.reset();
  std::thread sending([out] { run_ndi_sender(out); });
  // RTLD_NOLOAD gives a handle only when the library is already in the process, so the counter
  // read here belongs to the very copy the runtime loaded.
  void* lib = ::dlopen(CORVALITH_FAKE_NDI_DIR "/libndi.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto sent = reinterpret_cast<int (*)()>(::dlsym(lib, "fake_ndi_sent_frames"));
  ASSERT_NE(sent, nullptr);
  // Three frames at 30 a second take about a tenth of a second; the limit is three seconds.
  for (int i = 0; i < 300 && sent() < 3; ++i) std::this_thread::sleep_for(10ms);
  out.stop->store(true);
  sending.join();
  EXPECT_GE(sent(), 3);
  // The job started with running set to true, so false here shows that the sender cleared it on
  // its way out.
  EXPECT_FALSE(out.running->load());
  ::dlclose(lib);
}

// The stand-in's tone (half of full scale, 44.1 kHz, three planes) through a
// receiver into an NDI source of a running engine, read from the engine's meters.
TEST(NdiRuntime, AReceivedToneReachesTheSourcesMeters) {
  ::unsetenv("NDI_RUNTIME_DIR_V5");
  ::setenv("NDI_RUNTIME_DIR_V6", CORVALITH_FAKE_NDI_DIR, 1);
  ASSERT_TRUE(ndi_runtime());
  auto engine = testing::engine_showing(R"json({"current_program_scene":"Main","sources":[
    {"id":"ndi_source","name":"Cam","settings":{"ndi_source_name":"FAKE-HOST (Corvalith Test)"}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Cam","id":1}]}}]})json",
                                        64, 36);
  ASSERT_TRUE(engine);
  const auto id = engine->source_id_by_name("Cam");
  ASSERT_TRUE(id);
  auto input = engine->frame_feed_of(*id);
  ASSERT_TRUE(input);
  NdiReceiveJob job{"FAKE-HOST (Corvalith Test)", std::make_shared<FeedTarget>(input),
                    std::make_shared<std::atomic<bool>>(false)};
  std::thread receiver([job] { run_ndi_receiver(job); });
  // Starting at minus infinity lets the loop run at least once and lets the first real level
  // replace it.
  float loudest = ziroraraz::kMinusInfinity;
  // Ends as soon as a peak passes -7 dB, or after 3000 x 10 ms, about thirty seconds.
  for (int i = 0; i < 3000 && loudest <= -7.0F; ++i) {
    std::this_thread::sleep_for(10ms);
    if (const auto level = engine->source_levels(*id, 0)) {
      loudest = std::max({loudest, level->peak_left_db, level->peak_right_db});
    }
  }
  job.stop->store(true);
  receiver.join();
  // Half of full scale is 20 x log10(0.5), about -6.02 dB, which lies between the two limits; a
  // full-scale peak would read 0 dB.
  EXPECT_GT(loudest, -7.0F) << "the tone's level, not silence";
  EXPECT_LT(loudest, -5.0F) << "the full-scale third plane is left out";
}

}  // namespace
}  // namespace corvalith::studio
