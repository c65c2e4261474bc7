/*
 * Gives MP4, QuickTime and Matroska recordings one interface by holding one of two container
 * writers in a variant and passing calls to whichever is there. open_recording_writer picks it
 * from the ContainerKind, and packets then go to that container's own write functions.
 * finish_recording_writer consumes the writer and either closes the file or hands it back with the
 * length that still plays. The title and path helpers at the end need no writer.
 */
#include "ziroraraz/encode/recording/recording_writer.hpp"

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/encode/recording/mkv_writer.hpp"
#include "ziroraraz/encode/recording/mp4_writer.hpp"

namespace corvalith::ziroraraz {

RecordingWriter::RecordingWriter(std::unique_ptr<Mp4Writer> w) : impl(std::move(w)) {}
RecordingWriter::RecordingWriter(std::unique_ptr<MatroskaWriter> w) : impl(std::move(w)) {}
RecordingWriter::RecordingWriter(RecordingWriter&&) noexcept = default;
RecordingWriter& RecordingWriter::operator=(RecordingWriter&&) noexcept = default;
RecordingWriter::~RecordingWriter() = default;

std::vector<Chapter>& RecordingWriter::chapters() {
  return std::visit([](auto& w) -> std::vector<Chapter>& { return w->chapters; }, impl);
}

std::int64_t RecordingWriter::max_duration_us() const {
  return std::visit([](const auto& w) { return w->max_duration_us; }, impl);
}

// The playable end has a different name in each container, write_offset for MP4 and cluster_offset
// for Matroska, so the two cases are read apart.
std::uint64_t RecordingWriter::kept_length() const {
  if (const auto* mp4 = std::get_if<std::unique_ptr<Mp4Writer>>(&impl)) return (*mp4)->write_offset;
  return std::get<std::unique_ptr<MatroskaWriter>>(impl)->cluster_offset;
}

std::uint64_t RecordingWriter::bytes_written() const {
  return std::visit([](const auto& w) { return w->file.position(); }, impl);
}

// Moves the file out of the container writer, which must take no more packets afterwards.
RecordingFile RecordingWriter::take_file() && {
  return std::visit([](auto& w) { return std::move(w->file); }, impl);
}

IoResult<RecordingWriter> open_recording_writer(RecordingFile file, ContainerKind kind,
                                                std::optional<VideoTrackConfig> video,
                                                std::vector<SoundTrackConfig> sound) {
  if (kind == ContainerKind::Matroska) {
    auto w = start_matroska_file(std::move(file), std::move(video), std::move(sound));
    if (!w) return std::unexpected(w.error());
    return RecordingWriter(std::move(*w));
  }
  // QuickTime shares the MP4 writer and differs by a flag, so three kinds need two variant
  // members.
  auto w = start_mp4_file(std::move(file), kind == ContainerKind::QuickTime, std::move(video), std::move(sound));
  if (!w) return std::unexpected(w.error());
  return RecordingWriter(std::move(*w));
}

IoResult<> write_video_packet(RecordingWriter& w, const VideoPacket& packet) {
  if (auto* mp4 = std::get_if<std::unique_ptr<Mp4Writer>>(&w.impl)) return write_mp4_video(**mp4, packet);
  return write_matroska_video(*std::get<std::unique_ptr<MatroskaWriter>>(w.impl), packet);
}

IoResult<> write_sound_packet(RecordingWriter& w, std::size_t track, const AacFrame& packet) {
  if (auto* mp4 = std::get_if<std::unique_ptr<Mp4Writer>>(&w.impl)) return write_mp4_sound(**mp4, track, packet);
  return write_matroska_sound(*std::get<std::unique_ptr<MatroskaWriter>>(w.impl), track, packet);
}

std::expected<void, FinishFailure> finish_recording_writer(RecordingWriter w) {
  IoResult<> done;
  if (auto* mp4 = std::get_if<std::unique_ptr<Mp4Writer>>(&w.impl)) {
    done = finish_mp4(**mp4);
  } else {
    done = finish_matroska(*std::get<std::unique_ptr<MatroskaWriter>>(w.impl));
  }
  if (done) {
    std::move(w).take_file().close();
    return {};
  }
  // After a failed finish the file goes back to the caller still open. The kept length is read
  // while the writer is whole, before take_file() moves from it.
  const auto kept = w.kept_length();
  return std::unexpected(FinishFailure{done.error(), std::move(w).take_file(), kept});
}

std::string chapter_title(std::string_view name, std::uint32_t number, std::size_t limit) {
  std::string title(base::trim(name));
  if (title.empty()) title = "Chapter " + std::to_string(number);
  // UTF-8 continuation bytes have the form 10xxxxxx, so cut steps back over them to the lead byte.
  // With limit 2, "aé" (61 C3 A9) moves cut from 2 to 1 and leaves "a". Each pass removes at least
  // one byte, so the loop ends even for limit 0.
  while (title.size() > limit) {
    // Drop the last character, whole.
    std::size_t cut = title.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    title.resize(cut);
  }
  return title;
}

ContainerKind container_kind_for_path(const std::filesystem::path& path) {
  const auto name = path.filename().string();
  const auto dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension: ".mkv" gives MP4, while "take.MKV" goes
  // on with "MKV".
  if (dot == std::string::npos || dot == 0 || name == "..") return ContainerKind::Mp4;
  const auto ext = name.substr(dot + 1);
  if (!base::valid_utf8(ext)) return ContainerKind::Mp4;
  const auto lower = base::ascii_lower(ext);
  if (lower == "mkv") return ContainerKind::Matroska;
  if (lower == "mov") return ContainerKind::QuickTime;
  return ContainerKind::Mp4;
}

}  // namespace corvalith::ziroraraz
