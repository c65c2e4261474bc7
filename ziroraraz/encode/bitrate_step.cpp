/*
 * Changes the bitrate of a running stream by starting a second encoder beside the first. A request
 * is noted on the encoder and tried at once; during a hold-back it stays noted until
 * start_bitrate_step is called again. The start runs on a detached thread, and its result comes
 * through the channel kept in pending_start.
 */
#include "ziroraraz/encode/bitrate_step.hpp"

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};

bool carries_bitrate(RateControl r) {
  return r == RateControl::Cbr || r == RateControl::CbrTotal || r == RateControl::Vbr;
}

}  // namespace

EngineResult<bool> request_encoder_bitrate(EncoderSlot& slot, std::uint32_t kbps) {
  if (kbps == 0) return std::unexpected(encoder_error("the bitrate must be above 0"));
  if (slot.settings.rate_control == RateControl::Crf) return false;
  auto& e = *slot.encoder;
  if (carries_bitrate(e.settings.rate_control)) {
    // The bitrate the encoder is heading for, newest first: a waiting request, a start under way,
    // a standby, then the running one. Comparing with it keeps a repeated request from restarting
    // a step.
    std::uint32_t heading = e.settings.kbps;
    if (e.step_requested) {
      heading = e.requested_kbps;
    } else if (e.pending_start) {
      heading = e.pending_settings.kbps;
    } else if (e.standby) {
      heading = e.standby->settings.kbps;
    }
    const bool total = e.settings.rate_control == RateControl::CbrTotal;
    // A total includes the sound, so only the picture's part is compared: 2000 and 1999 both leave
    // 1800, and no encoder starts.
    const auto wanted = total ? kbps - audio_share_kbps(kbps) : kbps;
    const auto current = total ? heading - audio_share_kbps(heading) : heading;
    if (wanted != current) {
      e.step_requested = true;
      e.requested_kbps = kbps;
      start_bitrate_step(e);
    }
  }
  // Stored even when no step was needed.
  slot.settings.kbps = kbps;
  return true;
}

void start_bitrate_step(OutputEncoder& e) {
  if (!e.step_requested) return;
  if (e.step_not_before && std::chrono::steady_clock::now() < *e.step_not_before) return;
  e.step_requested = false;
  // A newer step replaces an older one, whether that is still starting or already a standby.
  e.pending_start.reset();
  if (e.standby) {
    reap_encoder_in_background(std::move(e.standby->encoder));
    e.standby.reset();
  }
  auto step = e.settings;
  step.kbps = e.requested_kbps;
  auto [tx, rx] = make_channel<StepStartResult>(0);
  // All the thread needs is worked out here and moved in, so the detached thread never touches e.
  auto args = build_video_encoder_args(step, e.encoder_name);
  const auto bytes = raw_picture_bytes(step.width, step.height, step.nv12);
  try {
    std::thread([tx = std::move(tx), args = std::move(args), bytes]() mutable {
      async::name_current_thread("corvalith-ffenc-start");
      run_step_encoder_start(std::move(tx), std::move(args), bytes);
    }).detach();
  } catch (const std::system_error& err) {
    note_bitrate_step_failure(e, std::string("its start couldn't be made (") + err.what() + ")");
    return;
  }
  // Set only once the thread exists, so a failed creation leaves no start to wait for.
  e.pending_start = std::move(rx);
  e.pending_settings = step;
}

void run_step_encoder_start(ChannelSender<StepStartResult> result, std::vector<std::string> arguments,
                            std::uint64_t picture_bytes) {
  StepStartResult started = spawn_ffmpeg_encoder(arguments, video_frame_queue_capacity(picture_bytes));
  // A step replaced meanwhile drops its encoder here, on this thread.
  (void)result.send(started);
}

// The running encoder is left alone; the next start is refused for kStepHoldBack, so failures
// can't follow each other picture by picture.
void note_bitrate_step_failure(OutputEncoder& e, const std::string& why) {
  base::log_warn(kTarget, "a bitrate step couldn't start another encoder: the stream stays as it was encoder={} kbps={} why={}",
                 e.encoder_name, e.settings.kbps, why);
  e.step_not_before = std::chrono::steady_clock::now() + kStepHoldBack;
}

void abandon_bitrate_step(OutputEncoder& e, const std::string& why) {
  if (e.standby) {
    reap_encoder_in_background(std::move(e.standby->encoder));
    e.standby.reset();
  }
  note_bitrate_step_failure(e, why);
}

void reap_encoder_in_background(FfmpegEncoder encoder) {
  struct ReaperSlot {
    std::mutex lock;
    std::optional<FfmpegEncoder> encoder;
  };
  // The encoder is shared rather than moved into the thread: if the thread can't be made, it is
  // still here and is ended on the caller's thread instead.
  auto slot = std::make_shared<ReaperSlot>();
  slot->encoder.emplace(std::move(encoder));
  try {
    std::thread([slot] {
      async::name_current_thread("corvalith-ffenc-reaper");
      std::optional<FfmpegEncoder> taken;
      {
        // Taken out under the lock but destroyed after it is released, so a slow end doesn't hold
        // the lock.
        std::lock_guard g(slot->lock);
        taken = std::move(slot->encoder);
        slot->encoder.reset();
      }
      taken.reset();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard g(slot->lock);
    slot->encoder.reset();
  }
}

}  // namespace corvalith::ziroraraz
