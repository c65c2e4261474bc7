// Bitrate steps of a running encoder, and the reaping of encoders no longer wanted:
// a step's second FFmpeg starts on a thread of its own, and a discarded encoder is
// killed and waited for on a reaper thread, never on the frame's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ziroraraz/encode/output_encoder.hpp"

namespace corvalith::ziroraraz {

// False for the constant rate factor, which has no bitrate; "the bitrate must be
// above 0" for 0.
[[nodiscard]] EngineResult<bool> request_encoder_bitrate(EncoderSlot& slot, std::uint32_t kbps);
void start_bitrate_step(OutputEncoder& e);
void run_step_encoder_start(ChannelSender<StepStartResult> result, std::vector<std::string> arguments,
                            std::uint64_t picture_bytes);
void note_bitrate_step_failure(OutputEncoder& e, const std::string& why);
void abandon_bitrate_step(OutputEncoder& e, const std::string& why);
void reap_encoder_in_background(FfmpegEncoder encoder);

inline constexpr std::chrono::seconds kStepHoldBack{5};

}  // namespace corvalith::ziroraraz
