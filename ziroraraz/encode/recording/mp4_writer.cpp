/*
 * Queues encoded packets in memory and writes them out as self-contained fragments, then converts
 * the file at the end. With video, a key frame triggers the fragment for everything queued before
 * it, sound included; without video, the frame count of the first sound track does. Each
 * successful fragment also feeds the per-track tables and the list of moof offsets, which
 * finish_mp4 needs for the final moov and for retyping. A writer comes from start_mp4_file, takes
 * packets, and is finished once. Chapters must be in place before the finish.
 */
#include "ziroraraz/encode/recording/mp4_writer.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint32_t kDefaultVideoDuration = 3000;  // 1/30 s
// Sound tracks use the sample rate as their timescale, so this is also a frame's duration in
// ticks.
constexpr std::uint32_t kAacFrameSamples = 1024;

// Leaves the file position behind the patched bytes, so anything that appends afterwards has to
// seek first.
IoResult<> write_at(RecordingFile& f, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (auto ok = f.seek(offset); !ok) return ok;
  if (auto ok = f.write(bytes); !ok) return ok;
  return f.flush();
}

// The type follows the four-byte size in a box header, hence the + 4. It must be four characters
// long, or the bytes after it would be overwritten too.
IoResult<> retype_fragments(Mp4Writer& w, std::size_t count, std::string_view type) {
  for (std::size_t i = 0; i < count; ++i) {
    const Bytes t(type.begin(), type.end());
    if (auto ok = write_at(w.file, w.fragment_offsets[i] + 4, t); !ok) return ok;
  }
  return {};
}

// Eight bytes are enough for the moov, because freeing it replaced its header alone. Its old size
// excludes the reserve, whose own free header then counts again. Results are ignored since the
// caller reports the error that led here.
void restore_initial_moov(Mp4Writer& w) {
  Bytes head;
  put_u32(head, w.initial_moov.size());
  put_text(head, "moov");
  (void)write_at(w.file, w.initial_moov_offset, head);
  (void)write_at(w.file, 0, w.ftyp);
}

}  // namespace

IoResult<std::unique_ptr<Mp4Writer>> start_mp4_file(RecordingFile file, bool quicktime,
                                                    std::optional<VideoTrackConfig> video,
                                                    std::vector<SoundTrackConfig> sound) {
  if (!video && sound.empty()) return std::unexpected(io_error(IoKind::InvalidInput, "a recording needs video or sound"));
  auto w = std::make_unique<Mp4Writer>();
  w->file = std::move(file);
  w->quicktime = quicktime;
  w->ftyp = mp4_ftyp(video && video->hevc);
  // Built as plain MP4 even for QuickTime, because the growing file is a fragmented MP4; the
  // QuickTime form comes in at the finish.
  w->initial_moov = write_mp4_moov(video, sound, {}, nullptr, false);
  // The eight header bytes count towards the reserve, so the box occupies exactly kMoovReserve
  // bytes, as the write_offset sum below assumes.
  const Bytes reserve = mp4_box("free", Bytes(kMoovReserve - 8, 0));
  if (auto ok = w->file.write(w->ftyp); !ok) return std::unexpected(ok.error());
  if (auto ok = w->file.write(w->initial_moov); !ok) return std::unexpected(ok.error());
  if (auto ok = w->file.write(reserve); !ok) return std::unexpected(ok.error());
  if (auto ok = w->file.flush(); !ok) return std::unexpected(ok.error());
  w->initial_moov_offset = w->ftyp.size();
  w->write_offset = w->ftyp.size() + w->initial_moov.size() + kMoovReserve;
  w->video_config = std::move(video);
  w->sound_configs = std::move(sound);
  w->pending_sound.resize(w->sound_configs.size());
  w->sound_ends.resize(w->sound_configs.size());
  w->tracks.resize(1 + w->sound_configs.size());
  return w;
}

IoResult<> write_mp4_video(Mp4Writer& w, const VideoPacket& packet) {
  if (!w.video_config) return {};
  // The first video packet sets time zero for all tracks, even if it is then dropped for not being
  // a key frame.
  if (!w.start_set) {
    w.start_set = true;
    w.start_us = packet.dts_us;
  }
  // The queue is written before the key frame joins it, so that the key frame opens the next
  // fragment.
  if (packet.keyframe && !w.pending_video.empty()) {
    if (auto ok = write_mp4_fragment(w); !ok) return ok;
  }
  if (w.pending_video.empty() && !packet.keyframe && w.fragment_sequence == 0) return {};  // a file starts on a key frame
  w.max_duration_us = std::max(w.max_duration_us, packet.pts_us - w.start_us);
  PendingSample s;
  s.dts = (packet.dts_us - w.start_us) * kVideoTimescale / 1'000'000;
  // Both times are converted first and then subtracted, so that dts plus offset gives the
  // converted pts without a second rounding. With dts 33,367 and pts 100,100 microseconds, dts is
  // 3003 and the offset 9009 - 3003 = 6006.
  s.composition_offset = (packet.pts_us - w.start_us) * kVideoTimescale / 1'000'000 - s.dts;
  s.sync = packet.keyframe;
  s.data = packet.payload;
  w.pending_video.push_back(std::move(s));
  return {};
}

IoResult<> write_mp4_sound(Mp4Writer& w, std::size_t track, const AacFrame& packet) {
  if (track >= w.sound_configs.size()) return {};
  // With video, sound is dropped until the first video packet has set the start; the check below
  // also drops frames from before it. Sound-only files keep their own times, with a reference of
  // 0.
  if (w.video_config && !w.start_set) return {};
  const std::int64_t reference = w.start_set ? w.start_us : 0;
  if (packet.pts_us < reference) return {};
  w.max_duration_us = std::max(w.max_duration_us, packet.pts_us - reference);
  PendingSample s;
  s.dts = (packet.pts_us - reference) * w.sound_configs[track].sample_rate / 1'000'000;
  s.sync = true;
  s.data = packet.data;
  w.pending_sound[track].push_back(std::move(s));
  // At 48,000 samples per second, 47 frames of 1024 make a fragment of about one second. Other
  // tracks go along with whatever they have queued.
  if (!w.video_config && w.pending_sound[0].size() >= kSoundOnlyFragmentFrames) return write_mp4_fragment(w);
  return {};
}

IoResult<> write_mp4_fragment(Mp4Writer& w) {
  ++w.fragment_sequence;
  std::vector<TrackRun> runs;
  std::vector<std::size_t> run_track;  // index into tracks
  std::vector<std::uint64_t> run_data_offset;
  std::vector<const std::vector<PendingSample>*> run_samples;
  std::uint64_t data_size = 0;

  if (!w.pending_video.empty()) {
    TrackRun r;
    r.track_id = 1;
    const auto& pv = w.pending_video;
    for (std::size_t i = 0; i < pv.size(); ++i) {
      std::uint32_t d;
      if (i + 1 < pv.size()) {
        const auto diff = pv[i + 1].dts - pv[i].dts;
        // The distance to the next dts, but at least one tick, so equal or backward times cannot
        // give a zero or negative duration.
        d = diff < 2 ? 1 : static_cast<std::uint32_t>(std::min<std::int64_t>(diff, 0xFFFFFFFF));
      } else {
        // The next key frame's time is not known here, so the last sample repeats the duration
        // before it, which may come from the previous fragment.
        d = w.last_video_duration != 0 ? w.last_video_duration : kDefaultVideoDuration;
      }
      w.last_video_duration = d;
      r.entries.push_back({d, static_cast<std::uint32_t>(pv[i].data.size()),
                           pv[i].sync ? kSyncSampleFlags : kOtherSampleFlags,
                           static_cast<std::int32_t>(pv[i].composition_offset)});
    }
    r.base = pv.front().dts;
    // Because that last duration is an estimate, the next run may seem to begin before the
    // previous one ended. With an end of 93,000 and a dts of 92,990, the run starts at 93,000.
    if (w.video_has_end && w.video_end > r.base) r.base = w.video_end;
    std::int64_t sum = 0;
    for (const auto& e : r.entries) sum += e.duration;
    w.video_has_end = true;
    w.video_end = r.base + sum;
    run_track.push_back(0);
    run_data_offset.push_back(data_size);
    run_samples.push_back(&pv);
    for (const auto& s : pv) data_size += s.data.size();
    runs.push_back(std::move(r));
  }
  for (std::size_t k = 0; k < w.pending_sound.size(); ++k) {
    const auto& ps = w.pending_sound[k];
    if (ps.empty()) continue;
    TrackRun r;
    r.track_id = static_cast<std::uint32_t>(k + 2);
    for (const auto& s : ps) r.entries.push_back({kAacFrameSamples, static_cast<std::uint32_t>(s.data.size()), kSyncSampleFlags, 0});
    r.base = ps.front().dts;
    auto& [has_end, end] = w.sound_ends[k];
    if (has_end && end > r.base) r.base = end;
    has_end = true;
    end = r.base + static_cast<std::int64_t>(kAacFrameSamples * ps.size());
    run_track.push_back(k + 1);
    run_data_offset.push_back(data_size);
    run_samples.push_back(&ps);
    for (const auto& s : ps) data_size += s.data.size();
    runs.push_back(std::move(r));
  }

  // Data offsets depend on the moof's size, which is known once it is built, so it is built twice.
  // With a 500-byte moof and 10,000 bytes of video, video data starts at 508 and sound at 10,508.
  const auto probe = build_moof(w.fragment_sequence, runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runs[i].data_offset = static_cast<std::int32_t>(probe.size() + 8 + run_data_offset[i]);
  }
  const auto moof = build_moof(w.fragment_sequence, runs);
  const std::uint64_t moof_offset = w.write_offset;

  auto write_all = [&]() -> IoResult<> {
    if (auto ok = w.file.write(moof); !ok) return ok;
    Bytes mdat;
    put_u32(mdat, data_size + 8);
    put_text(mdat, "mdat");
    if (auto ok = w.file.write(mdat); !ok) return ok;
    for (const auto* samples : run_samples) {
      for (const auto& s : *samples) {
        if (auto ok = w.file.write(s.data); !ok) return ok;
      }
    }
    return w.file.flush();
  };
  auto written = write_all();
  // The samples are gone either way: a failed fragment is lost, earlier ones stay valid.
  auto clear_pending = [&] {
    w.pending_video.clear();
    for (auto& ps : w.pending_sound) ps.clear();
  };
  if (!written) {
    clear_pending();
    return written;
  }
  // The tables take absolute file offsets, and they are updated after the write succeeded, so they
  // do not list samples of a failed fragment.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    append_track_run(w.tracks[run_track[i]], moof_offset + moof.size() + 8 + run_data_offset[i], runs[i].base,
                     runs[i].entries, run_track[i] == 0);
  }
  w.fragment_offsets.push_back(moof_offset);
  w.write_offset += moof.size() + data_size + 8;
  clear_pending();
  return {};
}

IoResult<> finish_mp4(Mp4Writer& w) {
  bool pending = !w.pending_video.empty();
  for (const auto& ps : w.pending_sound) pending = pending || !ps.empty();
  if (pending) {
    if (auto ok = write_mp4_fragment(w); !ok) return ok;
  }
  if (auto ok = w.file.flush(); !ok) return ok;
  const bool any = std::any_of(w.tracks.begin(), w.tracks.end(), [](const TrackTables& t) { return !t.sizes.empty(); });
  // Without a single written sample, the initial moov stays as it is.
  if (!any) return {};

  const auto moov = write_mp4_moov(w.video_config, w.sound_configs, w.chapters, &w.tracks, w.quicktime);
  // The full index is written and flushed before anything old is hidden. If this fails, no
  // existing box has been changed yet.
  if (auto ok = write_at(w.file, w.write_offset, moov); !ok) return ok;

  for (std::size_t i = 0; i < w.fragment_offsets.size(); ++i) {
    const Bytes free_type = {'f', 'r', 'e', 'e'};
    if (auto ok = write_at(w.file, w.fragment_offsets[i] + 4, free_type); !ok) {
      (void)retype_fragments(w, i, "moof");
      return ok;
    }
  }
  auto free_initial_moov = [&]() -> IoResult<> {
    Bytes head;
    // One free box now spans the old moov and the reserve behind it. The moov's contents remain
    // beneath the new header, which is what lets restore_initial_moov bring it back.
    put_u32(head, w.initial_moov.size() + kMoovReserve);
    put_text(head, "free");
    if (auto ok = write_at(w.file, w.initial_moov_offset, head); !ok) return ok;
    if (w.quicktime) {
      if (auto ok = write_at(w.file, 0, quicktime_ftyp()); !ok) return ok;
    }
    // The patches moved the file position, so it is put back at the end.
    return w.file.seek_to_end();
  };
  if (auto ok = free_initial_moov(); !ok) {
    (void)retype_fragments(w, w.fragment_offsets.size(), "moof");
    restore_initial_moov(w);
    return ok;
  }
  return {};
}

}  // namespace corvalith::ziroraraz
