// One running output of the Studio (a recording, a stream, a replay buffer): the
// engine that runs it and its id there. Dropping the record stops the output, so a
// slot of the Studio state that is emptied never leaves an encoder running behind it.
// A recording and a stream can share one engine output (one encode): each record
// holds it, dropping one ends only its own part, and the last one stops the output.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "studio/lifecycle/direct_outputs.hpp"
#include "studio/outputs/own_push.hpp"
#include "ziroraraz/encode/recording/recording_progress.hpp"
#include "ziroraraz/engine/engine_state.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

// The engine output behind the records that share it; the last record to let go
// stops it.
struct EngineOutputHold;

// A recording's limits, taken from the settings at its start (0: none).
struct RecordingLimits {
  std::uint32_t split_minutes = 0;
  std::uint32_t split_mb = 0;
};

class StudioOutput {
 public:
  // Which part of a shared engine output the record stands for.
  enum class EnginePart : std::uint8_t { Recording, Stream };

  StudioOutput(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::OutputId id, std::filesystem::path file = {});
  // A stream that pushes to its own server: the push ends after the engine output.
  StudioOutput(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::OutputId id, std::unique_ptr<OwnPush> push);
  // A recording into `file` riding on the running stream's engine output, once the
  // engine has started the file there.
  [[nodiscard]] static StudioOutput recording_on(StudioOutput& stream, std::filesystem::path file);
  // A stream whose push takes the running recording's packets, once the engine has
  // attached it.
  [[nodiscard]] static StudioOutput stream_on(StudioOutput& recording, std::unique_ptr<OwnPush> push);
  StudioOutput(StudioOutput&&) noexcept;
  StudioOutput& operator=(StudioOutput&&) noexcept;
  StudioOutput(const StudioOutput&) = delete;
  StudioOutput& operator=(const StudioOutput&) = delete;
  ~StudioOutput();

  // Still encoding: the engine holds the output and it reports no failure, and
  // its push, when it has one, hasn't given up.
  [[nodiscard]] bool active() const;
  // Why the output stopped encoding, when it did.
  [[nodiscard]] std::optional<std::string> failure_text() const;
  // Hands the last pictures over and closes the file; afterwards the record holds nothing.
  // A record that shares its engine output ends only its own part of it.
  void stop();
  // A new video bitrate for the running encoder; false when the encoder keeps a fixed
  // quality and has none to change.
  [[nodiscard]] std::expected<bool, std::string> set_bitrate(std::uint32_t kbps);

  // The recording goes on in `next` from its next key frame, and the record's file
  // and the clock of its current file follow; a refusal changes nothing.
  [[nodiscard]] std::expected<void, std::string> split_to_new_file(const std::filesystem::path& next);
  // What the engine last reported of the recording's current file; none when the
  // output records none.
  [[nodiscard]] std::optional<ziroraraz::RecordingProgress> recording_progress() const;

  // The push's status and bytes; none for an output without a push of its own.
  [[nodiscard]] std::optional<PushState> push_state() const;
  // What the engine reports of the output; none once it holds no such output.
  [[nodiscard]] std::optional<ziroraraz::OutputStatus> engine_status() const;
  // The engine's smoothed encode time for this output, when the engine runs it and tells.
  [[nodiscard]] std::optional<float> encode_ms() const;
  // Pictures the engine skipped since this output started; 0 without an engine.
  [[nodiscard]] std::uint64_t engine_skipped() const;

  // The stream's header record changes (a delayed stream's once its first packet
  // goes out); nothing for an output without a push.
  void change_stream_header(HeaderChange change);
  // The hub the stream's packets go into; none for an output without a push.
  [[nodiscard]] std::shared_ptr<golive::MediaHub> stream_hub() const;
  // The direct outputs riding on this stream; they end with it.
  [[nodiscard]] DirectOutputs& direct_outputs();
  [[nodiscard]] const DirectOutputs* direct_outputs_if_any() const { return direct_.get(); }

  // Another record holds this one's engine output too.
  [[nodiscard]] bool shares_encoder() const;
  [[nodiscard]] EnginePart engine_part() const { return part_; }
  // The engine this record's output runs on; none once it stopped.
  [[nodiscard]] const std::shared_ptr<ziroraraz::MediaEngine>& engine() const { return engine_; }

  [[nodiscard]] ziroraraz::OutputId id() const { return id_; }
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  [[nodiscard]] std::chrono::steady_clock::time_point started_at() const { return started_at_; }
  void set_split_limits(RecordingLimits limits) { limits_ = limits; }
  [[nodiscard]] RecordingLimits split_limits() const { return limits_; }
  // Whether the last automatic new file failed; its warning is said once for a
  // run of failures, as the tick tries again ten times a second.
  [[nodiscard]] bool auto_split_failing() const { return auto_split_failing_; }
  void set_auto_split_failing(bool failing) { auto_split_failing_ = failing; }
  // When the current file began: the start, or the latest new file.
  [[nodiscard]] std::chrono::steady_clock::time_point file_started_at() const { return file_started_at_; }

 private:
  StudioOutput(std::shared_ptr<EngineOutputHold> hold, EnginePart part);

  std::shared_ptr<ziroraraz::MediaEngine> engine_;
  ziroraraz::OutputId id_ = 0;
  std::shared_ptr<EngineOutputHold> hold_;
  EnginePart part_ = EnginePart::Recording;
  // The record took part in a shared encode: its recording is over when the
  // output no longer writes a file, though the output goes on for the stream.
  bool was_shared_ = false;
  std::filesystem::path file_;
  std::unique_ptr<OwnPush> push_;
  std::unique_ptr<DirectOutputs> direct_;
  std::chrono::steady_clock::time_point started_at_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point file_started_at_ = started_at_;
  std::uint64_t skipped_at_start_ = 0;
  // The output's pictures before this record joined it (a shared encode's).
  std::uint64_t pictures_at_start_ = 0;

  RecordingLimits limits_;
  bool auto_split_failing_ = false;
};

}  // namespace corvalith::studio
