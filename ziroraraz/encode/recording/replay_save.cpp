/*
 * Writes a replay snapshot to a new recording file, merging its video and sound lists by time. The
 * container follows from the path's extension, and a failure at any step returns an error naming
 * the path.
 */
#include "ziroraraz/encode/recording/replay_save.hpp"

namespace corvalith::ziroraraz {

EngineError replay_write_error(const std::string& path, const IoError& error) {
  return encoder_error("the replay couldn't be written at " + path + " (" + to_text(error) + ")");
}

std::expected<void, EngineError> save_replay_file(ReplaySnapshot snapshot, const std::string& path) {
  auto file = create_recording_file(path);
  if (!file) return std::unexpected(replay_write_error(path, file.error()));
  std::vector<SoundTrackConfig> sound(snapshot.sound_track_count, snapshot.sound_config);
  auto writer = open_recording_writer(std::move(*file), container_kind_for_path(path), snapshot.video_config,
                                      std::move(sound));
  if (!writer) return std::unexpected(replay_write_error(path, writer.error()));
  std::size_t next_sound = 0;
  // Writes sound from where the last call stopped, up to and including the limit; no limit writes
  // the rest. It stops at the first later frame, so the packets must be in time order.
  auto sound_until = [&](std::optional<std::int64_t> limit) -> IoResult<> {
    while (next_sound < snapshot.sound_packets.size()) {
      const auto& [track, frame] = snapshot.sound_packets[next_sound];
      if (limit && frame.pts_us > *limit) break;
      if (auto ok = write_sound_packet(*writer, static_cast<std::size_t>(track), frame); !ok) return ok;
      ++next_sound;
    }
    return {};
  };
  for (const auto& packet : snapshot.video_packets) {
    // The limit is the decode time, the order video is stored in. For a packet at 40000, sound at
    // 21333 goes first and sound at 42666 waits.
    if (auto ok = sound_until(packet.dts_us); !ok) return std::unexpected(replay_write_error(path, ok.error()));
    if (auto ok = write_video_packet(*writer, packet); !ok) return std::unexpected(replay_write_error(path, ok.error()));
  }
  if (auto ok = sound_until(std::nullopt); !ok) return std::unexpected(replay_write_error(path, ok.error()));
  auto finished = finish_recording_writer(std::move(*writer));
  if (!finished) return std::unexpected(replay_write_error(path, finished.error().error));
  return {};
}

}  // namespace corvalith::ziroraraz
