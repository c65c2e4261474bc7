// An output's recording file through its life: the writer opened at the first usable
// packet, files changed at key frames (splits, a recording started on a running
// output, a rebuilt encoder), the two ways of pausing, chapter marks, and the stop.
// Write errors never reach the caller: the recording stops and the file is kept.
#pragma once

#include <optional>
#include <string>

#include "ziroraraz/encode/output_pipeline.hpp"
#include "ziroraraz/encode/recording/recording_progress.hpp"

namespace corvalith::ziroraraz {

// The media engine's pause: spans when a span pause is on or a stream pauses, else
// the clock pause.
void pause_output(OutputPipeline& p, bool pause, bool target_is_stream, std::uint64_t now_ns);
void pause_with_spans(OutputPipeline& p, bool pause);
void pause_clock(OutputPipeline& p, bool pause, std::uint64_t now_ns);

[[nodiscard]] std::expected<void, EngineError> start_recording_on_output(OutputPipeline& p, const std::string& path);
[[nodiscard]] std::expected<void, EngineError> queue_next_file(OutputPipeline& p, const std::string& path);
[[nodiscard]] std::expected<void, EngineError> add_recording_chapter(OutputPipeline& p, const std::string& name);
[[nodiscard]] std::expected<void, EngineError> stop_pipeline_recording(OutputPipeline& p);
// The stop without the settle, as the output's finish runs it.
[[nodiscard]] std::expected<void, EngineError> finish_pipeline_recording(OutputPipeline& p);

// None when the output records no file.
[[nodiscard]] std::optional<RecordingProgress> recording_progress(const OutputPipeline& p);

// Whether the output keeps a file open or waiting (it keeps the system awake then).
[[nodiscard]] bool records_a_file(const OutputPipeline& p);

}  // namespace corvalith::ziroraraz
