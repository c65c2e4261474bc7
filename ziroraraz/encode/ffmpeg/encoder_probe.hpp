// Which FFmpeg H.264 encoder the engine uses: a three-picture test encode per
// candidate, the hardware encoders first and libx264 last, decided once per process;
// the environment can force a name. Every probe is bounded: an FFmpeg that does not
// answer in time is killed and its encoder counts as missing.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

inline constexpr std::string_view kH264ProbeOrder[] = {"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf", "libx264"};
inline constexpr std::chrono::seconds kEncoderProbeLimit{15};

[[nodiscard]] std::vector<std::string> encoder_probe_args(std::string_view encoder);

struct ProbeOutcome {
  bool works = false;
  std::string why;  // FFmpeg's last words, or why it could not run
};
[[nodiscard]] ProbeOutcome probe_ffmpeg_encoder_outcome(const std::filesystem::path& ffmpeg, std::string_view encoder,
                                                        std::chrono::milliseconds limit = kEncoderProbeLimit);
[[nodiscard]] bool probe_ffmpeg_encoder(const std::filesystem::path& ffmpeg, std::string_view encoder);

// The process-wide choice, probed at the first call (callers at the same time wait).
[[nodiscard]] std::optional<std::string> chosen_h264_encoder();
// Makes the choice now on a thread of its own, so that the first output does not wait
// for the probes; nothing when the environment names the encoder or FFmpeg isn't
// here yet (then the first output makes it, and FFmpeg found later still counts).
void choose_h264_encoder_early();
// CORVALITH_AV_FFMPEG_ENCODER when set to text, else the probed choice.
[[nodiscard]] std::optional<std::string> ffmpeg_encoder_choice();
// (the hardware encoder, whether libx264 works), for the encoder benchmark.
[[nodiscard]] std::pair<std::optional<std::string>, bool> benchmark_encoder_options(
    const std::atomic<bool>* cancel = nullptr);

}  // namespace corvalith::ziroraraz
