/*
 * Carries commands to a media source and hands its due pictures and sound back to the engine.
 * send_media_command updates the play flags, queues the command, wakes whoever waits on the signal
 * and, unless the command is Play, kills the running child. The take functions pop from the front
 * of a queue until they meet an entry that isn't due, so entries must be queued in order of due
 * time. Commands, pictures, sound, error text and child have a lock each, and no function here
 * holds two at once.
 */
#include "ziroraraz/media/media_shared.hpp"

#include <algorithm>
#include <limits>

namespace corvalith::ziroraraz {

void send_media_command(MediaSourceView source, MediaCommand command, std::uint64_t argument) {
  auto& s = source.shared;
  {
    std::lock_guard lock(s.command_lock);
    // Back-to-back seeks collapse into the newest: Seek 5 then Seek 9 leaves one Seek 9, while
    // Seek 5, Play, Seek 9 keeps all three, since only the last entry is looked at.
    if (command == MediaCommand::Seek && !s.commands.empty() && s.commands.back().first == MediaCommand::Seek) {
      s.commands.back().second = argument;
    } else {
      s.commands.emplace_back(command, argument);
    }
    switch (command) {
      case MediaCommand::Pause: s.paused = true; break;
      case MediaCommand::Stop:
        s.paused = true;
        s.stopped = true;
        s.ended = false;
        s.position.store(0);
        break;
      case MediaCommand::Seek:
        // A duration of 0 sets no upper bound. With a duration of 100, a seek to 120 shows
        // position 100.
        s.position.store(source.duration != 0 ? std::min(argument, source.duration) : argument);
        // Seeking in ended or stopped media leaves it paused at the new place; a seek during play
        // keeps playing.
        if (s.ended || s.stopped) {
          s.ended = false;
          s.paused = true;
          s.stopped = false;
        }
        break;
      case MediaCommand::Play:
      case MediaCommand::Restart:
        s.paused = s.stopped = s.ended = false;
        if (command == MediaCommand::Restart) s.position.store(0);
        break;
    }
    s.command_signal.notify_all();
  }
  // The command is queued before the child dies, so a thread that sees the output end can already
  // find the reason.
  if (command != MediaCommand::Play) kill_media_child(s);
}

namespace {

// Keeps only the newest due picture: with due times 10, 20 and 30 and a deadline of 25, 10 is
// replaced by 20 and 30 stays queued. Due pictures of the other format are dropped without moving
// the position.
std::optional<DecodedPicture> take_due_picture(MediaShared& s, std::uint64_t deadline, bool nv12) {
  std::optional<DecodedPicture> kept;
  std::lock_guard lock(s.picture_lock);
  while (!s.pictures.empty() && s.pictures.front().due <= deadline) {
    auto p = std::move(s.pictures.front());
    s.pictures.pop_front();
    if (p.nv12 != nv12) continue;
    s.position.store(p.position);
    kept = std::move(p);
  }
  return kept;
}

}  // namespace

std::optional<Nv12Picture> take_nv12_picture(MediaSourceView source, std::uint64_t now) {
  if (!source.has_video || !source.nv12) return std::nullopt;
  auto p = take_due_picture(source.shared, now, true);
  if (!p) return std::nullopt;
  return Nv12Picture{std::move(p->pixels), p->width, p->height, p->bt709, p->full_range};
}

std::optional<RgbaPicture> take_rgba_picture(MediaSourceView source, std::uint64_t moment) {
  if (!source.has_video || source.nv12) return std::nullopt;
  auto p = take_due_picture(source.shared, moment, false);
  if (!p) return std::nullopt;
  return RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(p->pixels)), p->width, p->height};
}

std::optional<SourcePicture> take_media_picture(MediaSourceView source, std::uint64_t now) {
  if (source.nv12) {
    if (auto p = take_nv12_picture(source, now)) return std::move(*p);
  } else if (auto p = take_rgba_picture(source, now)) {
    return std::move(*p);
  }
  return std::nullopt;
}

std::vector<std::pair<std::vector<float>, std::uint64_t>> take_due_sound(MediaSourceView source, std::uint64_t now) {
  // Sound is handed out 40'000'000 clock units early. Near the top of the range the sum would wrap
  // to a small number and hold everything back, so it saturates instead.
  const std::uint64_t deadline =
      now > std::numeric_limits<std::uint64_t>::max() - 40'000'000 ? std::numeric_limits<std::uint64_t>::max()
                                                                   : now + 40'000'000;
  std::vector<std::pair<std::vector<float>, std::uint64_t>> out;
  std::optional<std::uint64_t> last_position;
  {
    std::lock_guard lock(source.shared.sound_lock);
    auto& q = source.shared.sound;
    while (!q.empty() && q.front().due <= deadline) {
      last_position = q.front().position;
      out.emplace_back(std::move(q.front().samples), q.front().due);
      q.pop_front();
    }
  }
  // With video, the pictures set the position, so sound moves it only for sources without any.
  if (!source.has_video && last_position) source.shared.position.store(*last_position);
  return out;
}

std::pair<MediaState, std::uint64_t> media_status(MediaSourceView source) {
  auto& s = source.shared;
  bool paused = false;
  bool stopped = false;
  bool ended = false;
  {
    std::lock_guard lock(s.command_lock);
    paused = s.paused;
    stopped = s.stopped;
    ended = s.ended;
  }
  const auto position = s.position.load();
  // Ended is reported only once the last queued picture has been taken; until then the other flags
  // decide the state.
  if (ended && picture_queue_drained(s)) return {MediaState::Ended, position};
  if (stopped) return {MediaState::Stopped, position};
  if (paused) return {MediaState::Paused, position};
  return {MediaState::Playing, position};
}

std::optional<std::string> media_error_text(MediaShared& s) {
  std::lock_guard lock(s.error_lock);
  return s.error_text;
}

void clear_media_queues(MediaShared& s) {
  {
    std::lock_guard lock(s.picture_lock);
    s.pictures.clear();
  }
  std::lock_guard lock(s.sound_lock);
  s.sound.clear();
}

bool picture_queue_drained(MediaShared& s) {
  std::lock_guard lock(s.picture_lock);
  return s.pictures.empty();
}

void kill_media_child(MediaShared& s) {
  std::lock_guard lock(s.child_lock);
  if (s.child) s.child->kill();
}

}  // namespace corvalith::ziroraraz
