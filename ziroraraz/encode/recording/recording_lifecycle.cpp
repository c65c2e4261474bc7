/*
 * Moves an output's recording through the states Off, Opened, Writing and Stopped as encoded
 * packets arrive. A new file first waits in next_file; the next key frame makes it Opened, and the
 * writer is created once the encoder's decoder_config is known. Sound that comes before the writer
 * is held and written after the first picture. Pause spans drop packets and shift later ones back,
 * so video and sound must go through the same spans. A write error turns the state into Stopped,
 * and a later start has to reset it.
 */
#include "ziroraraz/encode/recording/recording_lifecycle.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};

void drop_next_file(std::optional<NextFile>& next) {
  if (!next) return;
  // Closing comes first so that buffered bytes count in the size. Only an empty file is deleted;
  // one with content stays on the disk.
  next->file.close();
  std::error_code ec;
  if (std::filesystem::file_size(next->path, ec) == 0 && !ec) std::filesystem::remove(next->path, ec);
  next.reset();
}

std::vector<SoundTrackConfig> sound_configs(const OutputPipeline& p) {
  std::vector<SoundTrackConfig> out;
  const auto asc = aac_audio_specific_config(p.sound_settings.rate, p.sound_settings.channels);
  // One entry for the main sound and one for each extra: two extras give three tracks. All share
  // the same settings, and a track without a name gets an empty one.
  for (std::size_t i = 0; i < p.extra_sound.size() + 1; ++i) {
    out.push_back(SoundTrackConfig{asc, i < p.track_names.size() ? p.track_names[i] : std::string(),
                                   p.sound_settings.rate, p.sound_settings.channels, p.sound_settings.kbps});
  }
  return out;
}

// The step that keeps decode times rising after a shift.
std::int64_t monotonic_step(std::int64_t pts, std::int64_t last, std::int64_t quarter) {
  const std::int64_t d = pts - last;
  // A time at or before the last one still moves on by 1 µs. Otherwise the step is a quarter of
  // the distance, at most `quarter`: for a distance of 40000 and a quarter of 8333 it is 8333, and
  // for a distance of 100 it is 25.
  if (d <= 0) return 1;
  const std::int64_t q = d < 4 ? 1 : std::min(d / 4, quarter);
  return std::min(d, q);
}

void stop_after(OutputPipeline& p, RecordingWriter writer, const IoError& error) {
  // The writer comes in by value, already moved out of p.recording, so replacing the state here
  // can't destroy it while it is being closed.
  p.recording = recording_state::Stopped{stop_recording_after_error(std::move(writer), error)};
}

void record_sound(OutputPipeline& p, std::uint64_t track, AacFrame frame) {
  std::int64_t t = frame.pts_us;
  // A resume has been asked for, but its exact time is known only when a key frame arrives. Until
  // then this sound can be neither dropped nor shifted, so it waits.
  if (p.resume_armed && !p.pause_spans.empty() && !p.pause_spans.back().closed && t >= p.pause_spans.back().start_us) {
    p.held_resume_sound.push(track, std::move(frame));
    return;
  }
  std::int64_t shift = 0;
  // Gaps of earlier pauses add up. With a span from 2000000 to 5000000 and a gap of 3000000, sound
  // at 6000000 moves to 3000000, sound at 3000000 is dropped, and sound at 1000000 stays where it
  // is.
  for (const auto& s : p.pause_spans) {
    if (s.closed && t >= s.resumed_at_us) {
      shift += s.gap_us;
    } else if (t >= s.start_us) {
      return;
    }
  }
  frame.pts_us = t - shift;
  // In the states Off and Stopped the frame is simply let go.
  if (auto* opened = std::get_if<recording_state::Opened>(&p.recording)) {
    opened->held.push(track, std::move(frame));
  } else if (auto* writing = std::get_if<recording_state::Writing>(&p.recording)) {
    if (auto ok = write_sound_packet(writing->writer, static_cast<std::size_t>(track), frame); !ok) {
      stop_after(p, std::move(writing->writer), ok.error());
    }
  }
}

void start_writer(OutputPipeline& p, recording_state::Opened opened, const VideoPacket& packet) {
  // decoder_config is used without a check here; write_recording_video calls this only once it is
  // set.
  const auto& config = p.video.encoder->decoder_config;
  VideoTrackConfig video{*config, p.video.settings.width, p.video.settings.height, p.hevc,
                         p.video.settings.fps_num, p.video.settings.fps_den};
  auto writer = open_recording_writer(std::move(opened.file), opened.kind, std::move(video), sound_configs(p));
  if (!writer) {
    auto text = describe_write_error(writer.error());
    base::log_error(kTarget, "the recording couldn't be started error={} reason={}", to_text(writer.error()), text.reason);
    p.recording = recording_state::Stopped{std::move(text)};
    return;
  }
  if (auto ok = write_video_packet(*writer, packet); !ok) {
    stop_after(p, std::move(*writer), ok.error());
    return;
  }
  // The held sound goes in after the first picture and before the state becomes Writing, so later
  // sound can't overtake it.
  for (auto& [track, frame] : opened.held.take_all()) {
    if (auto ok = write_sound_packet(*writer, static_cast<std::size_t>(track), frame); !ok) {
      stop_after(p, std::move(*writer), ok.error());
      return;
    }
  }
  p.recording = recording_state::Writing{std::move(*writer)};
}

}  // namespace

void keep_and_record_sound(OutputPipeline& p, std::uint64_t track, AacFrame frame) {
  // The replay gets its copy before the pause is looked at, so a span pause leaves no hole in it.
  if (p.replay) keep_replay_sound(*p.replay, track, frame);
  record_sound(p, track, std::move(frame));
}

void keep_and_record_video(OutputPipeline& p, VideoPacket packet) {
  if (p.replay) keep_replay_video(*p.replay, packet);
  // Once one packet has been dropped, waiting_for_resume_keyframe keeps dropping the following
  // ones even if their time lies before the pause, because reordered pictures could depend on the
  // missing one.
  if (!p.pause_spans.empty() && !p.pause_spans.back().closed &&
      (packet.pts_us >= p.pause_spans.back().start_us || p.waiting_for_resume_keyframe)) {
    auto& span = p.pause_spans.back();
    if (!packet.keyframe || !p.resume_armed || packet.pts_us < p.resume_at_us) {
      p.waiting_for_resume_keyframe = true;
      return;
    }
    span.closed = true;
    span.resumed_at_us = packet.pts_us;
    // The gap is measured from the end of the last picture seen when that reaches the span's
    // start, else from the start itself. With a start of 2000001, a last picture at 1980000 and a
    // frame of 33333, e is 2013333; a key frame at 5000000 gives a gap of 2986667 and lands
    // exactly at 2013333.
    std::int64_t e = span.start_us;
    if (p.max_pts_seen && *p.max_pts_seen + frame_duration_us(p) >= span.start_us) e = *p.max_pts_seen + frame_duration_us(p);
    span.gap_us = packet.pts_us - std::min(packet.pts_us, e);
    p.resume_armed = false;
    p.waiting_for_resume_keyframe = false;
    write_recording_video(p, std::move(packet));
    // The span must be closed and resume_armed cleared by now, or record_sound would hold these
    // frames again. Those from before the key frame are dropped there, the others shifted.
    for (auto& [track, frame] : p.held_resume_sound.take_all()) record_sound(p, track, std::move(frame));
    return;
  }
  write_recording_video(p, std::move(packet));
}

void write_recording_video(OutputPipeline& p, VideoPacket packet) {
  if (p.waiting_for_new_file) {
    // Packets wait until a file has been queued or the queue is full; at the limit the recording
    // carries on in the current file.
    if (!p.next_file && p.rebuild_queue.size() < kRebuildQueueLimit) {
      p.rebuild_queue.push_back(std::move(packet));
      return;
    }
    if (!p.next_file) {
      base::log_warn(kTarget, "no new file came for the rebuilt encoder; the recording goes on in this one");
    } else {
      ++p.auto_split_count;
    }
    // Cleared before the queue is replayed, or each packet would be queued again by the calls
    // below. The queued packets go ahead of the current one to keep their order.
    p.waiting_for_new_file = false;
    auto queued = std::exchange(p.rebuild_queue, {});
    for (auto& q : queued) write_recording_video(p, std::move(q));
  }
  // Taken before the shift, because the end of a pause is worked out in unshifted times.
  p.max_pts_seen = std::max(p.max_pts_seen.value_or(packet.pts_us), packet.pts_us);
  if (!p.pause_spans.empty()) {
    std::int64_t shift = 0;
    for (const auto& s : p.pause_spans) {
      if (s.closed && packet.pts_us >= s.resumed_at_us) {
        shift += s.gap_us;
      } else if (packet.pts_us >= s.start_us) {
        return;  // inside a pause
      }
    }
    packet.pts_us -= shift;
    packet.dts_us -= shift;
    // After a shift a decode time can fall on or before the last one; it is then raised just past
    // that, since containers need decode times that rise.
    if (p.last_written_dts && *p.last_written_dts >= packet.dts_us) {
      packet.dts_us = *p.last_written_dts + monotonic_step(packet.pts_us, *p.last_written_dts, quarter_frame_us(p));
    }
  }
  p.last_written_dts = packet.dts_us;

  if (std::holds_alternative<recording_state::Stopped>(p.recording)) {
    drop_next_file(p.next_file);
    return;
  }
  // Files change only at a key frame, because a file that began with any other picture couldn't be
  // decoded from its start. The first file of a recording comes through here too, with nothing to
  // finish.
  if (packet.keyframe && p.next_file) {
    NextFile next = std::move(*p.next_file);
    p.next_file.reset();
    if (auto* writing = std::get_if<recording_state::Writing>(&p.recording)) {
      auto finished = finish_recording_writer(std::move(writing->writer));
      if (!finished) {
        auto& failure = finished.error();
        close_recording_file(failure.file, failure.kept_length);
        auto text = describe_write_error(failure.error);
        base::log_error(kTarget, "the recording couldn't be finished at a split error={} reason={}",
                        to_text(failure.error), text.reason);
        p.recording = recording_state::Stopped{std::move(text)};
        // The waiting file is put back into an optional so that drop_next_file can close it and
        // remove it if empty.
        std::optional<NextFile> dropped(std::move(next));
        drop_next_file(dropped);
        return;
      }
    }
    p.recording = recording_state::Opened{std::move(next.file), {}, next.kind};
  }
  // After a change of files the state is Opened, so the same key frame goes on to start the new
  // writer.
  if (auto* writing = std::get_if<recording_state::Writing>(&p.recording)) {
    if (auto ok = write_video_packet(writing->writer, packet); !ok) stop_after(p, std::move(writing->writer), ok.error());
  } else if (auto* opened = std::get_if<recording_state::Opened>(&p.recording)) {
    if (!p.video.encoder->decoder_config) return;
    // Moved out first, since start_writer assigns p.recording and would destroy what `opened`
    // points to.
    auto taken = std::move(*opened);
    start_writer(p, std::move(taken), packet);
  }
}

void pause_with_spans(OutputPipeline& p, bool pause) {
  const bool open = !p.pause_spans.empty() && !p.pause_spans.back().closed;
  if (pause) {
    // Pausing again while a resume is still waiting for its key frame takes that resume back, and
    // the open span simply continues.
    if (open) {
      p.resume_armed = false;
      p.held_resume_sound.clear();
      return;
    }
    // The pause begins 1 µs after the last frame, so that frame is still recorded.
    p.pause_spans.push_back(PauseSpan{false, 0, p.last_frame_pts_us + 1, 0});
    p.resume_armed = false;
    p.waiting_for_resume_keyframe = false;
    return;
  }
  if (!open || p.resume_armed) return;
  // This only arms the resume. The span is closed in keep_and_record_video by the first key frame
  // at or after resume_at_us.
  p.resume_armed = true;
  p.resume_at_us = p.last_frame_pts_us + 1;
}

void pause_clock(OutputPipeline& p, bool pause, std::uint64_t now_ns) {
  if (pause) {
    if (!p.clock_paused) {
      p.clock_paused = true;
      p.clock_paused_at_ns = now_ns;
    }
    return;
  }
  if (p.clock_paused) {
    // A pause from 10 s to 13 s adds 3000000000 ns to the offset. A clock reading earlier than the
    // pause adds nothing instead of wrapping around.
    p.video_offset_ns += now_ns > p.clock_paused_at_ns ? now_ns - p.clock_paused_at_ns : 0;
    p.clock_paused = false;
  }
}

void pause_output(OutputPipeline& p, bool pause, bool target_is_stream, std::uint64_t now_ns) {
  const bool span_on = !p.pause_spans.empty() && !p.pause_spans.back().closed;
  settle_sound(p);
  // An open span must be ended as a span, whatever the target is now; a clock resume would leave
  // it open and packets would go on being dropped.
  if (span_on || (pause && target_is_stream)) {
    pause_with_spans(p, pause);
  } else {
    pause_clock(p, pause, now_ns);
  }
}

std::expected<void, EngineError> start_recording_on_output(OutputPipeline& p, const std::string& path) {
  if (p.replay) return std::unexpected(encoder_error("a replay buffer can't record a file too"));
  if (std::holds_alternative<recording_state::Opened>(p.recording) ||
      std::holds_alternative<recording_state::Writing>(p.recording) || p.next_file) {
    return std::unexpected(encoder_error("this output records already"));
  }
  auto file = create_recording_file(path);
  if (!file) {
    return std::unexpected(encoder_error("the recording can't be written at " + path + " (" + to_text(file.error()) + ")"));
  }
  // A Stopped state left from an earlier recording would make write_recording_video throw the new
  // file away. The file has been created by this point, so a failure to create it leaves the
  // pipeline unchanged.
  p.recording = recording_state::Off{};
  p.next_file = NextFile{std::move(*file), container_kind_for_path(path), path};
  // Spans and times of an earlier recording would otherwise shift or drop the packets of this one.
  p.pause_spans.clear();
  p.resume_armed = false;
  p.waiting_for_resume_keyframe = false;
  p.max_pts_seen.reset();
  p.last_written_dts.reset();
  p.held_resume_sound.clear();
  return {};
}

std::expected<void, EngineError> queue_next_file(OutputPipeline& p, const std::string& path) {
  // This also refuses a recording started on a running output that hasn't met its first key frame,
  // since its state is still Off.
  if (std::holds_alternative<recording_state::Off>(p.recording)) {
    return std::unexpected(encoder_error("there's no recording to split"));
  }
  if (const auto* stopped = std::get_if<recording_state::Stopped>(&p.recording)) {
    return std::unexpected(encoder_error("the recording stopped: " + stopped->why.reason));
  }
  if (p.next_file) return std::unexpected(encoder_error("a new file is already waiting for its first frame"));
  settle_sound(p);
  auto file = create_recording_file(path);
  if (!file) {
    return std::unexpected(encoder_error("the next file can't be written at " + path + " (" + to_text(file.error()) + ")"));
  }
  p.next_file = NextFile{std::move(*file), container_kind_for_path(path), path};
  return {};
}

std::expected<void, EngineError> add_recording_chapter(OutputPipeline& p, const std::string& name) {
  if (std::holds_alternative<recording_state::Opened>(p.recording)) {
    return std::unexpected(encoder_error("the recording hasn't started yet"));
  }
  auto* writing = std::get_if<recording_state::Writing>(&p.recording);
  if (writing == nullptr) return std::unexpected(encoder_error("chapter marks go in a recording"));
  auto& chapters = writing->writer.chapters();
  if (chapters.size() >= kMostChapters) {
    return std::unexpected(encoder_error("this file has 255 chapter marks already, the most it takes (split the recording for more)"));
  }
  // The mark sits at the longest duration written so far. Its number is one more than the marks
  // already there, so the second mark gets 2.
  chapters.push_back(Chapter{writing->writer.max_duration_us(),
                             chapter_title(name, static_cast<std::uint32_t>(chapters.size() + 1), kMostChapters)});
  return {};
}

std::expected<void, EngineError> finish_pipeline_recording(OutputPipeline& p) {
  drop_next_file(p.next_file);
  // The state is Off from here on, even if finishing fails. A recording that had already Stopped
  // counts as a success; its reason was available through recording_progress.
  auto state = std::exchange(p.recording, recording_state::Off{});
  if (auto* writing = std::get_if<recording_state::Writing>(&state)) {
    auto finished = finish_recording_writer(std::move(writing->writer));
    if (!finished) {
      auto& failure = finished.error();
      close_recording_file(failure.file, failure.kept_length);
      return std::unexpected(encoder_error("the recording couldn't be finished (" + to_text(failure.error) + ")"));
    }
  } else if (auto* opened = std::get_if<recording_state::Opened>(&state)) {
    // No writer was ever made for this file, so it is only closed and the held sound is discarded.
    opened->file.close();
  }
  return {};
}

std::expected<void, EngineError> stop_pipeline_recording(OutputPipeline& p) {
  settle_sound(p);
  return finish_pipeline_recording(p);
}

bool records_a_file(const OutputPipeline& p) {
  return std::holds_alternative<recording_state::Opened>(p.recording) ||
         std::holds_alternative<recording_state::Writing>(p.recording) || p.next_file.has_value();
}

std::optional<RecordingProgress> recording_progress(const OutputPipeline& p) {
  const auto* stopped = std::get_if<recording_state::Stopped>(&p.recording);
  if (!records_a_file(p) && stopped == nullptr) return std::nullopt;
  RecordingProgress progress;
  if (stopped != nullptr) progress.failure = stopped->why.reason;
  if (const auto* writing = std::get_if<recording_state::Writing>(&p.recording)) {
    progress.bytes = writing->writer.bytes_written();
  }
  progress.auto_splits = p.auto_split_count;
  progress.paused = p.clock_paused || (!p.pause_spans.empty() && !p.pause_spans.back().closed);
  // The first file of a recording waits as a next file too; that one is no split.
  progress.next_file_waiting = p.next_file.has_value();
  // Once a next file is queued the wish is met, although the pictures stay held back until the
  // next packet arrives.
  progress.new_file_wanted = p.waiting_for_new_file && !p.next_file;
  return progress;
}

}  // namespace corvalith::ziroraraz
