// One engine output on a thread of its own ("corvalith-output"). The frame tap hands
// it a copy of each of the output's pictures and the mix hands it its sound blocks,
// both through bounded queues that never wait: a slow encoder or a slow disk leaves
// pictures out (counted) instead of holding up a frame or the engine lock. The thread
// feeds the pipeline, hands stream tags to the sink, and at the stop finishes the
// encoders and the file. An encoder that fails is made again after a wait; one that
// keeps failing ends the output's encoding with the reason.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "ziroraraz/encode/output_pipeline.hpp"
#include "ziroraraz/encode/recording/recording_progress.hpp"
#include "ziroraraz/engine_params.hpp"
#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

// The output's video settings: the engine's encoder choice with the output's size and
// a rate of the canvas's rate over the divisor (a quotient of 0 becomes 1).
[[nodiscard]] VideoEncodeSettings output_video_settings(const VideoEncoderSettings& engine, std::uint32_t width,
                                                        std::uint32_t height, CanvasRate canvas,
                                                        std::uint32_t rate_divisor);
// The engine's sound rate with the output's own bitrate, or the engine's when it asks none.
[[nodiscard]] SoundEncodeSettings output_sound_settings(const AudioEncoderSettings& engine,
                                                        std::optional<std::uint32_t> kbps);

inline constexpr std::size_t kOutputPictureQueue = 8;
inline constexpr std::size_t kOutputSoundQueue = 64;

class RunningOutput {
 public:
  RunningOutput(const RunningOutput&) = delete;
  RunningOutput& operator=(const RunningOutput&) = delete;
  // Finishes the output when nobody did.
  ~RunningOutput();

  [[nodiscard]] static EngineResult<std::unique_ptr<RunningOutput>> start(OutputPipeline pipeline, PacketSink sink);

  // Never waits: a full queue leaves the picture out and counts it. `quality` 0 is the
  // main picture, n the n-th extra quality's (after its frame's main picture).
  void offer_picture(const Nv12Frame& picture, std::uint64_t frame_time_ns, std::size_t quality = 0);
  // Track 0 is the main sound, 1.. the extra tracks in order.
  void offer_sound(std::size_t track, std::span<const float> samples, std::uint64_t block_time_ns);

  // Runs `work` on the output's thread once the pictures queued before it are encoded,
  // and waits for it; false when the output has finished already.
  [[nodiscard]] bool on_pipeline(std::function<void(OutputPipeline&)> work);
  // The same, with the output's stream sink, which the work may call or replace.
  [[nodiscard]] bool on_output(std::function<void(OutputPipeline&, PacketSink&)> work);
  // Queues the work without waiting; none when the output has finished already.
  [[nodiscard]] std::optional<std::future<void>> post(std::function<void(OutputPipeline&, PacketSink&)> work);

  // Hands over what is queued, ends the encoders and closes the file (45 s at most),
  // then ends the thread. The first failure of the output, if any, is the answer.
  [[nodiscard]] std::expected<void, EngineError> finish();

  // The engine's id of the output, for its log lines.
  void set_id(OutputId id);
  // Why the output stopped encoding, once it has.
  [[nodiscard]] std::optional<std::string> failure_text() const;
  // The recording as the output's thread last left it; none when it records no file.
  [[nodiscard]] std::optional<RecordingProgress> recording_progress() const;
  // How long the encoder takes to take a picture in, smoothed over the last ones: small
  // while it keeps up, at or above the frame period once it falls behind.
  [[nodiscard]] float last_encode_ms() const;

  [[nodiscard]] std::uint64_t pictures_left_out() const;
  [[nodiscard]] std::uint64_t pictures_encoded() const;

  struct State;

 private:
  RunningOutput() = default;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace corvalith::ziroraraz
