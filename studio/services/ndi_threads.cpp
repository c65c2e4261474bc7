/*
 * Runs NDI input and output, each as a loop meant for a thread of its own that ends when its stop
 * flag is set. run_ndi_receiver connects, lets capture pass pictures and sound to the job's target
 * until the stream fails or goes quiet, then waits and connects again. run_ndi_sender takes the
 * engine's program picture at a fixed rate and sends it through the handle from make_ndi_sender.
 * Both get the library's functions from ndi_runtime, and the two converters copy received frames
 * into the program's own memory.
 */
#include "studio/services/ndi_threads.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "base/log.hpp"
#include "studio/services/ndi_runtime.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr base::LogTarget kTarget{"corvalith::studio"};
// Counted from the last usable frame, so a connection that delivers only frames the converters
// refuse is dropped as well.
constexpr auto kSilentLimit = 10s;

// The 2-second wait between connections, ended early by the stop.
bool wait_or_stop(const std::atomic<bool>& stop) {
  // 40 steps of 50 ms make the 2 seconds, and a stop is noticed within about one step.
  for (int step = 0; step < 40; ++step) {
    if (stop.load()) return false;
    std::this_thread::sleep_for(50ms);
  }
  return !stop.load();
}

void capture(const NdiRuntime& rt, void* receiver, const NdiReceiveJob& job) {
  auto last = Clock::now();
  while (!job.stop->load()) {
    ndi::VideoFrame video{};
    ndi::AudioFrame audio{};
    // Waits at most 100 ms, which also bounds how long a stop goes unnoticed here.
    const int type = rt.recv_capture_v3(receiver, &video, &audio, nullptr, 100);
    bool accepted = false;
    if (type == ndi::kFrameVideo) {
      // Converted before the free below, because the pixels belong to the library until then. The
      // frame is freed even when the converter refuses it.
      auto rgba = ndi_video_to_rgba(video);
      const auto w = static_cast<std::uint32_t>(video.xres);
      const auto h = static_cast<std::uint32_t>(video.yres);
      rt.recv_free_video_v2(receiver, &video);
      if (rgba) {
        accepted = true;
        // Without an input the picture is dropped, but the connection still counts as alive.
        if (auto input = job.target->input()) {
          input->publish(
              ziroraraz::RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(*rgba)), w, h});
        }
      }
    } else if (type == ndi::kFrameAudio) {
      auto stereo = ndi_audio_to_stereo(audio);
      const auto samples = static_cast<std::uint64_t>(audio.no_samples);
      const auto rate = static_cast<std::uint32_t>(audio.sample_rate);
      rt.recv_free_audio_v3(receiver, &audio);
      // A refused block never reaches the division by rate, as the converter rejects rates below
      // 1. For 441 samples at 44100 the duration is 10,000,000 ns.
      if (stereo) {
        accepted = true;
        // The block ends now; the mixer brings the sender's rate to its own.
        const std::uint64_t duration = samples * ziroraraz::kNanosPerSecond / rate;
        const std::uint64_t now = ziroraraz::monotonic_now_ns();
        if (auto input = job.target->input()) {
          // The start time is unsigned, so a block longer than the clock's reading starts at 0
          // instead of wrapping round.
          input->push_input_sound(std::move(*stereo), rate, now > duration ? now - duration : 0);
        }
      }
    } else if (type == ndi::kFrameError) {
      // Leaves the receiver to run_ndi_receiver, which destroys it and connects anew after the
      // wait.
      return;
    }
    if (accepted) {
      last = Clock::now();
    } else if (Clock::now() - last >= kSilentLimit) {
      return;
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ndi_video_to_rgba(const ndi::VideoFrame& f) {
  if (f.data == nullptr || f.xres < 1 || f.yres < 1 || (f.fourcc != ndi::kRgbx && f.fourcc != ndi::kRgba)) {
    return std::nullopt;
  }
  const std::size_t row = std::size_t(f.xres) * 4;
  // Rows may be padded: 4 pixels take 16 bytes even if the next row starts 32 bytes on. The output
  // is always packed, so rows are copied one at a time, and a stride shorter than a row is
  // refused.
  const std::size_t stride = f.line_stride_in_bytes <= 0 ? row : std::size_t(f.line_stride_in_bytes);
  if (stride < row) return std::nullopt;
  std::vector<std::uint8_t> out(row * std::size_t(f.yres));
  for (std::size_t y = 0; y < std::size_t(f.yres); ++y) std::memcpy(out.data() + y * row, f.data + y * stride, row);
  if (f.fourcc == ndi::kRgbx) {
    // The fourth byte of RGBX carries no alpha, so it's set to opaque.
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  }
  return out;
}

// Takes the first two planes and interleaves them as left, right, left, right; further channels
// are ignored. 441 samples in three planes become 882 floats.
std::optional<std::vector<float>> ndi_audio_to_stereo(const ndi::AudioFrame& f) {
  if (f.data == nullptr || f.fourcc != ndi::kFloatPlanar || f.no_samples < 1 || f.no_channels < 1 ||
      f.sample_rate < 1) {
    return std::nullopt;
  }
  const auto n = std::size_t(f.no_samples);
  const std::size_t stride =
      f.channel_stride_in_bytes <= 0 ? n * sizeof(float) : std::size_t(f.channel_stride_in_bytes);
  const std::uint8_t* left = f.data;
  // Mono has no second plane, so the same one feeds both sides.
  const std::uint8_t* right = f.no_channels >= 2 ? f.data + stride : f.data;
  std::vector<float> out(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // Copied bytewise because data is a byte pointer that promises no alignment for floats.
    std::memcpy(&out[2 * i], left + i * sizeof(float), sizeof(float));
    std::memcpy(&out[2 * i + 1], right + i * sizeof(float), sizeof(float));
  }
  return out;
}

// The lower bound keeps run_ndi_sender from dividing by zero: 0 becomes 1, and 240 becomes 120.
std::uint32_t ndi_output_rate(std::uint32_t fps) { return std::clamp<std::uint32_t>(fps, 1, 120); }

void run_ndi_receiver(NdiReceiveJob job) {
  while (!job.stop->load()) {
    std::string error;
    // Asked for again on each round, so a runtime installed while this loop runs is picked up
    // without a restart.
    auto runtime = ndi_runtime();
    if (!runtime) {
      // A zero byte would end the C string early and connect to a shorter name than the one given.
      error = runtime.error();
    } else if (job.sender.find('\0') != std::string::npos) {
      error = "an NDI name can't hold a zero byte";
    } else {
      const ndi::RecvCreate settings{
          {job.sender.c_str(), nullptr}, ndi::kColourRgbxRgba, ndi::kBandwidthHighest, false, "Corvalith"};
      void* receiver = (*runtime)->recv_create_v3(&settings);
      if (receiver == nullptr) {
        error = "NDI couldn't connect to \"" + job.sender + "\"";
      } else {
        capture(**runtime, receiver, job);
        (*runtime)->recv_destroy(receiver);
      }
    }
    if (!error.empty()) base::log_warn(kTarget, "NDI: {}", error);
    // Also waited after a capture that ended without an error, so a sender that keeps dropping out
    // isn't reconnected in a tight loop.
    if (!wait_or_stop(*job.stop)) return;
  }
}

std::optional<NdiSender> make_ndi_sender(const std::string& name) {
  auto runtime = ndi_runtime();
  if (!runtime || name.find('\0') != std::string::npos) return std::nullopt;
  const ndi::SendCreate settings{name.c_str(), nullptr, true, false};
  void* instance = (*runtime)->send_create(&settings);
  if (instance == nullptr) return std::nullopt;
  // The deleter holds the runtime's table, so send_destroy can still be called whenever the last
  // copy of the handle goes away.
  return NdiSender{std::shared_ptr<void>(instance, [rt = *runtime](void* p) { rt->send_destroy(p); })};
}

void run_ndi_sender(NdiOutputJob job) {
  const std::uint32_t rate = ndi_output_rate(job.fps);
  const auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
  // The byte count of a packed RGBA picture, 8,294,400 for 1920 x 1080. A program picture of
  // another size is skipped, as the frame below describes exactly this one.
  const std::size_t want = std::size_t{job.width} * 4 * job.height;
  auto deadline = Clock::now();
  while (!job.stop->load()) {
    auto engine = job.engine.lock();
    if (!engine) break;
    auto picture = engine->program_picture();
    // Released before sending and sleeping, so this thread doesn't keep the engine alive; once
    // it's gone, the next lock fails and the loop ends.
    engine.reset();
    if (picture && picture->bytes.size() == want && job.sender.handle) {
      if (auto runtime = ndi_runtime()) {
        ndi::VideoFrame frame{};
        frame.xres = static_cast<int>(job.width);
        frame.yres = static_cast<int>(job.height);
        frame.fourcc = ndi::kRgba;
        frame.frame_rate_n = static_cast<int>(rate);
        frame.frame_rate_d = 1;
        frame.picture_aspect_ratio =
            static_cast<float>(job.width) / static_cast<float>(job.height == 0 ? 1 : job.height);
        frame.frame_format_type = ndi::kProgressive;
        // The largest int64 is the SDK's marker for letting the library make the timecode itself.
        frame.timecode = std::numeric_limits<std::int64_t>::max();
        // Not copied: picture holds the bytes until the call returns, which is enough for this
        // synchronous send.
        frame.data = picture->bytes.data();
        frame.line_stride_in_bytes = static_cast<int>(job.width * 4);
        (*runtime)->send_send_video_v2(job.sender.handle.get(), &frame);
      }
    }
    // Adding to the previous deadline rather than to the current time keeps small delays from
    // piling up.
    deadline += interval;
    const auto now = Clock::now();
    if (deadline > now) {
      std::this_thread::sleep_until(deadline);
    } else {
      // After falling behind, the schedule restarts from now instead of sending a burst to catch
      // up.
      deadline = now;
    }
  }
  job.running->store(false);
  job.sender = NdiSender();
}

}  // namespace corvalith::studio
