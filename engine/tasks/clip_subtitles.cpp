/*
 * Takes a clip through a chain of steps, most of which can end it without subtitles: FFmpeg
 * decodes the sound to raw floats, samples_of reads them, the host transcribes them,
 * split_cue_lines and build_srt_text shape the result, and a blocking job saves it.
 * make_clip_subtitles runs the chain and does the waiting, while the shaping helpers depend on
 * nothing but their arguments and can be tested alone. The abort flag is shared with the
 * recognition and goes up when that step is left.
 */
#include "engine/tasks/clip_subtitles.hpp"

#include <fmt/format.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/addresses.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/ffmpeg/ffmpeg_input.hpp"
#include "engine/ffmpeg/tool_ffmpeg.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::clip_subtitles"};
constexpr std::chrono::seconds kSoundLimit{120};

// Raises the flag when the recognition step is left, however it is left.
struct RaiseOnExit {
  std::shared_ptr<std::atomic<bool>> flag;
  ~RaiseOnExit() { flag->store(true); }
};

// symlink_status looks at the link itself, so a link to a regular file isn't plain.
bool is_plain_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() == std::filesystem::file_type::regular;
}

bool anything_at(const std::filesystem::path& p) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(p, ec);
  return !ec && st.type() != std::filesystem::file_type::not_found;
}

// Hours aren't wrapped and grow past two digits when needed: 3'723'004 ms gives 01:02:03,004 and
// 360'000'000 ms gives 100:00:00,000.
std::string srt_time(std::uint64_t ms) {
  return fmt::format("{:02}:{:02}:{:02},{:03}", ms / 3'600'000, (ms / 60'000) % 60, (ms / 1'000) % 60, ms % 1'000);
}

std::string run_outcome(const std::expected<ToolOutput, ToolRunFailure>& ran) {
  if (!ran) return to_text(ran.error());
  return fmt::format("exit code {}: {}", ran->exit_code, base::trim(base::to_valid_utf8(ran->err)));
}

}  // namespace

std::optional<std::filesystem::path> speech_model_files(const Engine& engine, std::string_view name) {
  std::string_view file;
  if (name == "small") {
    file = "ggml-small-q5_1.bin";
  } else if (name == "base") {
    file = "ggml-base-q5_1.bin";
  } else {
    return std::nullopt;
  }
  const auto data = engine.addresses().data_folder();
  if (!data) return std::nullopt;
  auto path = *data / "models" / file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

std::vector<std::string> subtitle_audio_args(const std::filesystem::path& clip) {
  std::vector<std::string> args(kToolFfmpegHead.begin(), kToolFfmpegHead.end());
  auto input = ffmpeg_input_args(clip);
  args.insert(args.end(), input.begin(), input.end());
  // One channel at 16'000 Hz for 900 s makes 14'400'000 samples, which is kSubtitleSamplesMax, so
  // a change to one needs a change to the other. The options follow the input because FFmpeg then
  // applies them to the output.
  args.insert(args.end(), {"-vn", "-ac", "1", "-ar", "16000", "-t", "900", "-f", "f32le", "-"});
  return args;
}

std::vector<float> samples_of(std::span<const std::uint8_t> bytes) {
  const std::size_t n = std::min(bytes.size() / 4, kSubtitleSamplesMax);
  std::vector<float> samples(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Put together byte by byte, so the value doesn't depend on the machine's byte order: 00 00 80
    // 3f gives 0x3f800000, which is 1.0.
    const std::uint32_t bits = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
                               std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24;
    std::memcpy(&samples[i], &bits, 4);
  }
  return samples;
}

// Fills lines greedily, word by word, then shares the segment's time among them by their
// characters. Lines of 29 and 9 characters over 3800 ms meet at 29 * 3800 / 38 = 2900.
std::vector<studio::SpeechSegment> split_cue_lines(const std::vector<studio::SpeechSegment>& segments,
                                                   std::size_t max_chars) {
  std::vector<studio::SpeechSegment> out;
  for (const auto& seg : segments) {
    std::vector<std::string> lines;
    std::vector<std::size_t> chars;
    for (const auto word : base::split_white_space(seg.text)) {
      const std::size_t w = base::count_chars(word);
      // The 1 is the joining space. The first word of a line isn't measured, so a word above the
      // limit gets a line of its own, uncut.
      if (!lines.empty() && chars.back() + w + 1 <= max_chars) {
        lines.back() += ' ';
        lines.back() += word;
        chars.back() += w + 1;
      } else {
        lines.emplace_back(word);
        chars.push_back(w);
      }
    }
    if (lines.empty()) continue;
    std::uint64_t total = 0;
    for (const auto c : chars) total += c;
    total = std::max<std::uint64_t>(total, 1);
    // An end before the start would wrap around in unsigned arithmetic, so it counts as no time at
    // all.
    const std::uint64_t span = seg.end_ms >= seg.start_ms ? seg.end_ms - seg.start_ms : 0;
    std::uint64_t at = seg.start_ms;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The last line takes the segment's own end, because the shares are rounded down and could
      // add up to less than the span.
      const std::uint64_t end = i + 1 == lines.size() ? seg.end_ms : at + chars[i] * span / total;
      out.push_back({std::move(lines[i]), at, end});
      at = end;
    }
  }
  return out;
}

std::string build_srt_text(const std::vector<studio::SpeechSegment>& lines) {
  std::string out;
  std::size_t number = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto text = base::trim(lines[i].text);
    if (text.empty()) continue;
    const std::uint64_t start = lines[i].start_ms;
    std::uint64_t end = lines[i].end_ms;
    // A line is cut back to the next entry's start, even when that entry is blank, but keeps at
    // least 1 ms: 3'723'004 to 3'723'500 before a start at 3'723'100 ends at 3'723'100.
    if (i + 1 < lines.size()) end = std::min(end, std::max(lines[i + 1].start_ms, start + 1));
    end = std::max(end, start + 1);
    out += fmt::format("{}\n{} --> {}\n{}\n\n", ++number, srt_time(start), srt_time(end), text);
  }
  return out;
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  if (auto written = store::write_file_atomic(path, text); !written) return std::unexpected(written.error().message());
  return {};
}

async::Task<std::optional<std::filesystem::path>> make_clip_subtitles(std::filesystem::path ffmpeg,
                                                                      std::filesystem::path clip, const Engine& engine,
                                                                      std::shared_ptr<std::atomic<bool>> abort) {
  auto srt = clip;
  srt.replace_extension("srt");
  // Whatever stands at the path ends the run before any costly work: a plain file is the answer,
  // while a folder or a link gives none and is left alone.
  if (anything_at(srt)) co_return is_plain_file(srt) ? std::optional(srt) : std::nullopt;

  // Looked up before FFmpeg runs, so that no sound is decoded when there is no model to hear it.
  auto model = speech_model_files(engine, "small");
  if (!model) model = speech_model_files(engine, "base");
  if (!model) {
    base::log_info(kLog, "no clip subtitles: no speech model is downloaded");
    co_return std::nullopt;
  }

  auto running = run_tool_ffmpeg({.program = std::move(ffmpeg),
                                  .args = subtitle_audio_args(clip),
                                  .limit = kSoundLimit,
                                  .max_out = kSubtitleSamplesMax * 4});
  auto ran = co_await std::move(running);
  if (!ran || ran->exit_code != 0) {
    base::log_warn(kLog, "the clip's sound couldn't be read for subtitles other={}", run_outcome(ran));
    co_return std::nullopt;
  }
  std::vector<float> samples = samples_of(ran->out);
  ran->out = {};

  auto host = studio_host_or_unavailable(engine);
  if (!host) {
    base::log_warn(kLog, "the clip couldn't be transcribed err={}", to_text(host.error()));
    co_return std::nullopt;
  }
  std::vector<studio::SpeechSegment> segments;
  {
    // If this coroutine is destroyed while it waits, its locals go too, and the raised flag tells
    // the recognition. The flag also goes up after a success, so each call needs a fresh one, and
    // it must not be null.
    RaiseOnExit raise{abort};
    auto asking = (*host)->transcribe_clip(std::move(samples),
                                           studio::TranscribeRequest{.model = model->string(), .abort = abort});
    auto heard = co_await std::move(asking);
    if (!heard) {
      base::log_warn(kLog, "the clip couldn't be transcribed err={}", heard.error());
      co_return std::nullopt;
    }
    segments = std::move(*heard);
  }

  const std::string text = build_srt_text(split_cue_lines(segments, kCueChars));
  if (text.empty()) {
    base::log_info(kLog, "no clip subtitles: nothing was said");
    co_return std::nullopt;
  }
  // Time has passed since the first look, so a file found here now is kept rather than replaced.
  if (anything_at(srt)) co_return std::nullopt;
  // The job holds its own copies of the path and the text, so it doesn't depend on this frame,
  // which still needs the path below.
  auto job = [srt, text] { return write_file_atomically(srt, text); };
  auto writing = async::spawn_blocking(std::move(job));
  auto written = co_await std::move(writing);
  if (!written || !*written) co_return std::nullopt;
  base::log_info(kLog, "clip subtitles written file={}", srt.string());
  co_return srt;
}

async::Task<std::optional<std::filesystem::path>> run_clip_subtitles_task(std::filesystem::path ffmpeg,
                                                                          std::filesystem::path clip, EngineRef engine,
                                                                          std::shared_ptr<std::atomic<bool>> abort) {
  // The inner task has just a reference to the engine, so the EngineRef stays in this frame,
  // unmoved, until that task is done.
  auto making = make_clip_subtitles(std::move(ffmpeg), std::move(clip), *engine, std::move(abort));
  co_return co_await std::move(making);
}

std::expected<void, ActionError> check_captions_length(std::optional<std::uint64_t> duration_ms) {
  // The limit itself passes: 900'000 ms is accepted and 900'001 ms refused. Past it, the 900 s cut
  // in subtitle_audio_args would leave the rest of the clip without captions.
  if (!duration_ms || *duration_ms <= kCaptionsClipMaxMs) return {};
  return std::unexpected(action_error_unprocessable(
      "captions_too_long",
      fmt::format("Captions are made for clips up to {} minutes, and this one is longer.", kCaptionsClipMaxMs / 60'000),
      "Trim it into parts of 15 minutes or less, then make captions for each."));
}

}  // namespace corvalith::engine
