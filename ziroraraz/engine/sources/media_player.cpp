/*
 * Plays one media file as a picture feed: a detached thread opens the decoder and leaves it in a
 * slot shared with the feed, and the frame side takes pictures and sound from whatever player the
 * slot holds. Methods that use the player copy its pointer under the slot lock and work on the
 * copy after unlocking, so a slow call never blocks the opener and a close elsewhere can't free
 * the player mid-call. Closing, adopting a player or destroying the feed clears open_pending,
 * which cancels an open still running.
 */
#include "ziroraraz/engine/sources/media_player.hpp"

#include <system_error>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/audio/thread/hand_over_slots.hpp"
#include "ziroraraz/media/media_file_source.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

// Counts opens across all feeds, so a late opener can tell its own request from a newer one on the
// same slot.
std::atomic<std::uint64_t> g_open_seq{0};

// Killing a decoder and joining its thread takes time the frame doesn't have.
void close_elsewhere(std::shared_ptr<MediaFileSource> player) {
  if (!player) return;
  // The thread and this function share one box around the pointer. Resetting the box empties it
  // for both, so the caller is not left with the last reference, and after a failed thread start
  // the player is still here to release.
  auto held = std::make_shared<std::shared_ptr<MediaFileSource>>(std::move(player));
  try {
    std::thread([held] {
      async::name_current_thread("ziroraraz-media-close");
      held->reset();
    }).detach();
  } catch (const std::system_error&) {
    base::log_debug(kTarget, "dropped closed media inline after thread spawn failure");
    held->reset();
  }
}

}  // namespace

// symlink_status looks at the path itself, so a link is refused even when it points to a regular
// file. A missing path and a failed lookup give the same error.
std::expected<void, EngineError> check_media_path(const std::filesystem::path& path) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path, ec);
  if (ec || st.type() != std::filesystem::file_type::regular) {
    return std::unexpected(message_error(path.string() + " isn't there"));
  }
  return {};
}

MediaPlayerFeed::MediaPlayerFeed(spec::MediaFile file, std::function<void()> reset_sound)
    : file_(std::move(file)), reset_sound_(std::move(reset_sound)), slot_(std::make_shared<MediaPlayerSlot>()) {}

// An opener still running keeps the slot alive through its own pointer. With open_pending cleared,
// it discards the player it brings.
MediaPlayerFeed::~MediaPlayerFeed() {
  std::shared_ptr<MediaFileSource> player;
  {
    std::lock_guard guard(slot_->lock);
    player = std::move(slot_->player);
    slot_->open_pending = false;
  }
  close_elsewhere(std::move(player));
}

// Does nothing while a player is open or being opened, so repeated calls start one thread at most.
void MediaPlayerFeed::request_open() {
  std::uint64_t seq = 0;
  {
    std::lock_guard guard(slot_->lock);
    if (slot_->player || slot_->open_pending) return;
    slot_->open_pending = true;
    slot_->started = true;
    seq = slot_->open_seq = ++g_open_seq;
  }
  const MediaOpenOptions options{file_.options.speed_percent, file_.options.looping, file_.hw_decode};
  try {
    std::thread([slot = slot_, path = file_.path, options, seq] {
      async::name_current_thread("ziroraraz-media-open");
      auto opened = run_media_file_source(path, options, false);
      // Declared outside the locked block so that a discarded player is torn down after the lock
      // is released.
      std::shared_ptr<MediaFileSource> unused;
      {
        std::lock_guard guard(slot->lock);
        // The flag alone isn't enough. If open 4 is cancelled by a hide and a new show starts open
        // 5, the flag is true again when 4 finishes; 4 != 5 then sends its player to unused and
        // leaves 5 pending.
        if (slot->open_pending && slot->open_seq == seq) {
          slot->open_pending = false;
          if (opened) slot->player = std::shared_ptr<MediaFileSource>(std::move(*opened));
        } else if (opened) {
          unused = std::shared_ptr<MediaFileSource>(std::move(*opened));
        }
      }
      if (!opened) {
        base::log_warn(kTarget, "media source couldn't reopen error={}", engine_error_text(opened.error()));
      }
      unused.reset();
    }).detach();
  } catch (const std::system_error&) {
    // Left pending: hiding the source clears it, showing it asks again.
  }
}

// Also cancels an open in progress. Queued sound is reset only if there was a player to have
// queued it.
void MediaPlayerFeed::close_player() {
  std::shared_ptr<MediaFileSource> player;
  {
    std::lock_guard guard(slot_->lock);
    slot_->open_pending = false;
    player = std::move(slot_->player);
  }
  if (player && reset_sound_) reset_sound_();
  close_elsewhere(std::move(player));
}

void MediaPlayerFeed::set_needed(bool live) {
  // Only a change of liveness acts, so calling this on each frame doesn't restart the media.
  if (live == shown_) return;
  shown_ = live;
  std::shared_ptr<MediaFileSource> player;
  bool started = false;
  {
    std::lock_guard guard(slot_->lock);
    player = slot_->player;
    started = slot_->started;
  }
  const auto& o = file_.options;
  if (live) {
    texture_released_ = false;
    if (player) {
      if (o.restart_on_activate) {
        send_media_command(player->view(), MediaCommand::Restart);
        if (reset_sound_) reset_sound_();
      }
    } else if (o.close_when_inactive || !started) {
      // A source that closes when hidden opens again on each show without a player; others open
      // here only the first time, because started is never set back to false.
      request_open();
    }
    return;
  }
  if (o.close_when_inactive) {
    close_player();
  } else if (o.restart_on_activate && player) {
    send_media_command(player->view(), MediaCommand::Stop);
    if (reset_sound_) reset_sound_();
  }
}

// The end of the media is looked at only when no picture is due. With both clear_on_media_end and
// close_when_inactive set, the first such call returns the transparent picture and the next one
// closes the player.
std::optional<SourcePicture> MediaPlayerFeed::take_picture(std::uint64_t now_ns) {
  std::shared_ptr<MediaFileSource> player;
  {
    std::lock_guard guard(slot_->lock);
    player = slot_->player;
  }
  if (!player) return std::nullopt;
  if (auto picture = take_media_picture(player->view(), now_ns)) {
    texture_released_ = false;
    // The count lives in the slot, so it goes on rising across a close and reopen.
    slot_->delivered.fetch_add(1);
    return picture;
  }
  if (!file_.options.looping && player->media_finished()) {
    if (file_.options.clear_on_media_end && !texture_released_) {
      texture_released_ = true;
      // Cleared as a fully transparent picture: the card keeps no stale last frame.
      return RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(4, 0), 1, 1};
    }
    if (file_.options.close_when_inactive) close_player();
  }
  return std::nullopt;
}

FeedProgress MediaPlayerFeed::progress() const {
  std::shared_ptr<MediaFileSource> player;
  {
    std::lock_guard guard(slot_->lock);
    player = slot_->player;
  }
  return {slot_->delivered.load(), player ? media_error_text(*player->shared) : std::nullopt};
}

SoundPull MediaPlayerFeed::sound_pull() {
  // Follows whichever player is open now; nothing while none is.
  return [slot = std::weak_ptr<MediaPlayerSlot>(slot_)]() -> std::vector<CapturedSound> {
    auto s = slot.lock();
    if (!s) return {};
    std::shared_ptr<MediaFileSource> player;
    {
      std::lock_guard guard(s->lock);
      player = s->player;
    }
    if (!player || !player->has_audio) return {};
    return pull_timed_sound(player->shared, player->has_video, nullptr)();
  };
}

void MediaPlayerFeed::control(MediaCommand command, std::uint64_t argument) {
  std::shared_ptr<MediaFileSource> player;
  bool started = false;
  {
    std::lock_guard guard(slot_->lock);
    player = slot_->player;
    started = slot_->started || slot_->open_pending;
  }
  if (player) {
    send_media_command(player->view(), command, argument);
    // These commands jump or halt, so sound already queued belongs to the old position.
    if (command == MediaCommand::Restart || command == MediaCommand::Stop || command == MediaCommand::Seek) {
      if (reset_sound_) reset_sound_();
    }
    return;
  }
  // Other commands are dropped without a player, and so are these once one has been asked for.
  if ((command == MediaCommand::Play || command == MediaCommand::Restart) && !started) request_open();
}

MediaPosition MediaPlayerFeed::position() const {
  std::shared_ptr<MediaFileSource> player;
  {
    std::lock_guard guard(slot_->lock);
    player = slot_->player;
  }
  if (!player) return {0, static_cast<std::uint8_t>(MediaState::Stopped), 0};
  const auto [state, pos] = media_status(player->view());
  return {pos, static_cast<std::uint8_t>(state), player->duration};
}

// Clearing open_pending stops an opener still running from replacing the adopted player. The old
// player is closed after unlocking.
void MediaPlayerFeed::adopt_player(std::unique_ptr<MediaFileSource> player) {
  std::shared_ptr<MediaFileSource> old;
  {
    std::lock_guard guard(slot_->lock);
    old = std::move(slot_->player);
    slot_->player = std::move(player);
    slot_->started = true;
    slot_->open_pending = false;
  }
  close_elsewhere(std::move(old));
}

bool MediaPlayerFeed::player_open() const {
  std::lock_guard guard(slot_->lock);
  return slot_->player != nullptr;
}

}  // namespace corvalith::ziroraraz
