// Subtitles made from a clip's speech, as an SRT file beside the clip: FFmpeg
// reads the sound out, the Studio's speech recognition finds the words, which
// are cut into short timed lines. The file is the cache: a clip that has one
// is never transcribed again. Every failure is logged and gives no file.
//
//   auto srt = co_await make_clip_subtitles(ffmpeg, clip, engine, abort);   // none: no subtitles
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "engine/action_error.hpp"
#include "studio/host/clip_speech.hpp"

namespace corvalith::engine {

class Engine;
using EngineRef = std::shared_ptr<Engine>;

inline constexpr std::size_t kCueChars = 32;
inline constexpr std::size_t kSubtitleSamplesMax = 14'400'000;  // 900 s at 16 kHz

[[nodiscard]] async::Task<std::optional<std::filesystem::path>> make_clip_subtitles(
    std::filesystem::path ffmpeg, std::filesystem::path clip, const Engine& engine,
    std::shared_ptr<std::atomic<bool>> abort);

// The same as a task of its own, holding its arguments (the engine among them)
// for as long as it runs: what the clip-captions job spawns.
[[nodiscard]] async::Task<std::optional<std::filesystem::path>> run_clip_subtitles_task(
    std::filesystem::path ffmpeg, std::filesystem::path clip, EngineRef engine,
    std::shared_ptr<std::atomic<bool>> abort);

inline constexpr std::uint64_t kCaptionsClipMaxMs = 900'000;  // 15 minutes
// 422 "captions_too_long" for a length above kCaptionsClipMaxMs; an unknown length passes.
[[nodiscard]] std::expected<void, ActionError> check_captions_length(std::optional<std::uint64_t> duration_ms);

// The downloaded file of the model "small" or "base" (links followed, a folder
// doesn't count); none for another name or without a data folder.
[[nodiscard]] std::optional<std::filesystem::path> speech_model_files(const Engine& engine, std::string_view name);

// Mono 16 kHz 32-bit float samples of at most 900 s on standard output.
[[nodiscard]] std::vector<std::string> subtitle_audio_args(const std::filesystem::path& clip);

// Little-endian floats, trailing bytes ignored, at most kSubtitleSamplesMax.
[[nodiscard]] std::vector<float> samples_of(std::span<const std::uint8_t> bytes);

[[nodiscard]] std::vector<studio::SpeechSegment> split_cue_lines(const std::vector<studio::SpeechSegment>& segments,
                                                                 std::size_t max_chars);
// Empty when no line has text.
[[nodiscard]] std::string build_srt_text(const std::vector<studio::SpeechSegment>& lines);

// Through "<name>.<pid>-<n>.part" beside it, renamed into place.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                                     std::string_view text);

}  // namespace corvalith::engine
