/*
 * Hands pictures from producing threads to the frame through a slot that holds one picture, so a
 * newer one replaces an older one not yet taken. SlotFeed fills its slot from a worker it owns,
 * while ExternalFeed is filled by its callers and also queues sound and tracks an open picture
 * request.
 */
#include "ziroraraz/source/picture_feed.hpp"

#include <iterator>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::ziroraraz {

SoundPull PictureFeed::sound_pull() { return {}; }

void PictureSlot::publish(SourcePicture picture) {
  {
    std::lock_guard lock(mutex_);
    picture_ = std::move(picture);
  }
  // Counted only after the picture is stored, so the count never runs ahead of the slot.
  published_.fetch_add(1);
}

std::optional<SourcePicture> PictureSlot::take() {
  std::lock_guard lock(mutex_);
  auto out = std::move(picture_);
  // A moved-from optional still counts as filled; without the reset the next call would return a
  // hollow picture.
  picture_.reset();
  return out;
}

SlotFeed::SlotFeed(std::string thread_name, Body body) {
  try {
    // The thread holds shared pointers to the slot and flag and copies nothing of the feed itself.
    thread_ = std::thread([slot = slot_, stop = stop_, body = std::move(body), name = std::move(thread_name)] {
      async::name_current_thread(name);
      // An exception that left the thread function would end the whole program.
      try {
        body(*slot, *stop);
      } catch (const std::exception& e) {
        base::log_warn(base::LogTarget{"ziroraraz::engine"}, "a source's picture thread stopped error={}", e.what());
      } catch (...) {
        base::log_warn(base::LogTarget{"ziroraraz::engine"}, "a source's picture thread stopped error=a fault");
      }
    });
  } catch (const std::system_error& e) {
    base::log_warn(base::LogTarget{"ziroraraz::engine"}, "a source's picture thread didn't start error={}", e.what());
  }
}

SlotFeed::~SlotFeed() {
  // The flag is set before the pause is lifted, so a resting worker that wakes finds it already
  // set. The join then waits until the body returns.
  stop_->store(true);
  slot_->set_paused(false);
  if (thread_.joinable()) thread_.join();
}

std::optional<SourcePicture> SlotFeed::take_picture(std::uint64_t) { return slot_->take(); }

void SlotFeed::set_needed(bool needed) {
  // A worker that has published rests while no canvas needs it; one that never
  // published keeps going until it has given a picture.
  slot_->set_paused(!needed && slot_->published() > 0);
}

FeedProgress SlotFeed::progress() const { return {slot_->published(), std::nullopt}; }

void ExternalFeed::publish(SourcePicture picture) {
  slot_.publish(std::move(picture));
  requested_.store(false);
}

void ExternalFeed::push_input_sound(std::vector<float> stereo, std::uint32_t rate, std::uint64_t start_ns) {
  if (!sound_ || stereo.empty() || rate == 0) return;
  std::lock_guard guard(pushed_->lock);
  // Beyond 400 blocks the oldest are dropped.
  pushed_->blocks.push_back({std::move(stereo), rate, 2, start_ns});
  while (pushed_->blocks.size() > kPushedSoundMostBlocks) pushed_->blocks.pop_front();
}

SoundPull ExternalFeed::sound_pull() {
  if (!sound_) return {};
  // The weak pointer lets the pull outlive the feed; it then returns no sound.
  return [pushed = std::weak_ptr<PushedSound>(pushed_)]() -> std::vector<CapturedSound> {
    const auto p = pushed.lock();
    if (!p) return {};
    std::deque<CapturedSound> taken;
    {
      std::lock_guard guard(p->lock);
      // Swapping keeps the lock short: the blocks are moved into the result after it is released.
      taken.swap(p->blocks);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
  };
}

void ExternalFeed::set_request_handler(std::function<void()> handler) {
  std::lock_guard g(handler_lock_);
  handler_ = std::move(handler);
}

bool ExternalFeed::request_picture() {
  std::function<void()> handler;
  {
    std::lock_guard g(handler_lock_);
    if (!handler_) return false;
    // The copy lets the handler run without the lock, so it may itself replace the handler without
    // a deadlock.
    handler = handler_;
  }
  // The exchange lets just one of several simultaneous askers open the request and call the
  // handler.
  if (!requested_.exchange(true)) handler();
  return true;
}

}  // namespace corvalith::ziroraraz
