// A media file in the engine: the entry's player, opened off the frame's thread when
// the source is first shown (or by a play command) and driven by the source's
// liveness as its options say: start over when shown, stop or close when hidden.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/media/media_file_source.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::ziroraraz {

// What `media_position` answers; state 255: no such media source.
struct MediaPosition {
  std::uint64_t position_ns = 0;
  std::uint8_t state = 255;  // MediaState's codes: 0 playing, 1 paused, 2 stopped, 3 ended
  std::uint64_t length_ns = 0;
};

// The player and its open request, shared with the opener thread.
struct MediaPlayerSlot {
  std::mutex lock;
  std::shared_ptr<MediaFileSource> player;
  bool open_pending = false;
  std::uint64_t open_seq = 0;
  bool started = false;  // a player was asked for at least once
  std::atomic<std::uint64_t> delivered{0};
};

class MediaPlayerFeed final : public PictureFeed {
 public:
  // `reset_sound` tells the mixer's side to drop the source's queued sound.
  MediaPlayerFeed(spec::MediaFile file, std::function<void()> reset_sound);
  ~MediaPlayerFeed() override;
  std::optional<SourcePicture> take_picture(std::uint64_t now_ns) override;
  void set_needed(bool live) override;
  [[nodiscard]] FeedProgress progress() const override;
  [[nodiscard]] bool has_sound() const override { return true; }
  [[nodiscard]] SoundPull sound_pull() override;

  // A media command; without a player, play and restart open one once.
  void control(MediaCommand command, std::uint64_t argument);
  [[nodiscard]] MediaPosition position() const;
  // Takes a player opened elsewhere (the stinger's): it counts as started.
  void adopt_player(std::unique_ptr<MediaFileSource> player);
  // Whether the player is open.
  [[nodiscard]] bool player_open() const;

 private:
  void request_open();
  void close_player();

  spec::MediaFile file_;
  std::function<void()> reset_sound_;
  std::shared_ptr<MediaPlayerSlot> slot_;
  bool shown_ = false;
  bool texture_released_ = false;
};

// The file must be a regular file that exists (no directory, no symbolic link).
[[nodiscard]] std::expected<void, EngineError> check_media_path(const std::filesystem::path& path);

}  // namespace corvalith::ziroraraz
