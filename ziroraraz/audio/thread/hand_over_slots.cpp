/*
 * Passes pictures, sound, errors and device changes between threads through small locked records.
 * Pictures overwrite their slot and are taken once, while sound waits in bounded queues that lose
 * their oldest entries. A poisoned lock makes the captured sound queue, the error reader and the
 * monitor record do nothing or answer empty; the other functions carry on regardless.
 */
#include "ziroraraz/audio/thread/hand_over_slots.hpp"

#include <algorithm>
#include <cstring>

namespace corvalith::ziroraraz {

void publish_picture(PictureSlots& slots, HandedPicture picture) {
  {
    std::lock_guard guard(slots.first_lock.mutex);
    slots.first = std::move(picture);  // stored even when an earlier holder failed
  }
  slots.new_picture = true;
  slots.second_flag = false;
}

void publish_second_picture(PictureSlots& slots, HandedPicture picture) {
  {
    std::lock_guard guard(slots.second_lock.mutex);
    slots.second = std::move(picture);
  }
  slots.new_picture = true;
  slots.second_flag = false;
}

// The two locks are taken one after the other and never together, so a publisher waits only for
// the slot it fills.
std::optional<PendingPicture> take_pending_picture(PictureSlots& slots) {
  {
    std::lock_guard guard(slots.second_lock.mutex);
    if (slots.second) {
      PendingPicture p{std::move(*slots.second), true};
      slots.second.reset();
      return p;
    }
  }
  std::lock_guard guard(slots.first_lock.mutex);
  if (!slots.first) return std::nullopt;
  PendingPicture p{std::move(*slots.first), false};
  slots.first.reset();
  return p;
}

void notify_callback(CallbackSlot& slot) {
  std::shared_ptr<std::function<void()>> cb;
  {
    std::lock_guard guard(slot.lock.mutex);
    // The copy keeps the function alive if the slot is given another one meanwhile, and calling it
    // after the lock is released lets it use the slot without a deadlock.
    cb = slot.callback;
  }
  if (cb && *cb) (*cb)();
}

void queue_processed_sound(SoundQueue& queue, std::vector<float> samples, std::uint32_t value, std::uint64_t time_ns) {
  std::lock_guard guard(queue.lock.mutex);
  queue.entries.push_back(ProcessedSound{std::move(samples), value, time_ns});
  while (queue.entries.size() > kMostProcessedSound) queue.entries.pop_front();
}

void push_captured_sound(CaptureShared& shared, CapturedSound block) {
  std::lock_guard guard(shared.queue_lock.mutex);
  if (shared.queue_lock.poisoned) return;
  shared.blocks.push_back(std::move(block));
  while (shared.blocks.size() > kMostCapturedBlocks) shared.blocks.pop_front();
  // Counts the blocks ever accepted, including those dropped or drained since, so it is not the
  // queue's length.
  shared.queued.fetch_add(1);
}

void set_capture_error(CaptureShared& shared, std::string text) {
  std::lock_guard guard(shared.error_lock.mutex);
  shared.error = std::move(text);
}

std::vector<CapturedSound> drain_capture_sound(CaptureShared& shared) {
  std::lock_guard guard(shared.queue_lock.mutex);
  if (shared.queue_lock.poisoned) return {};
  std::vector<CapturedSound> out(std::make_move_iterator(shared.blocks.begin()),
                                 std::make_move_iterator(shared.blocks.end()));
  shared.blocks.clear();
  return out;
}

std::optional<std::string> capture_error_text(CaptureShared& shared) {
  std::lock_guard guard(shared.error_lock.mutex);
  if (shared.error_lock.poisoned) return std::nullopt;
  return shared.error;
}

void set_monitor_device(MonitorDeviceRecord& record, std::optional<std::string> id) {
  std::lock_guard guard(record.lock.mutex);
  // Setting the same device again leaves the counter alone, so its readers see no false change.
  if (record.lock.poisoned || record.id == id) return;
  record.id = std::move(id);
  record.changes.fetch_add(1);
}

HandedPicture solid_picture(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> pixel) {
  HandedPicture p;
  p.width = width;
  p.height = height;
  // Widened before multiplying, since 65,536 x 65,536 pixels would already overflow 32 bits.
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  if (bytes == 0) return p;
  p.pixels.resize(bytes);
  std::memcpy(p.pixels.data(), pixel.data(), 4);
  // Fill by doubling: copy what is filled onto what follows.
  for (std::size_t filled = 4; filled < bytes;) {
    // For 12 bytes the copies are 4 and then 4 again: the limit stops the last one at the end, and
    // source and target never overlap.
    const std::size_t n = std::min(filled, bytes - filled);
    std::memcpy(p.pixels.data() + filled, p.pixels.data(), n);
    filled += n;
  }
  return p;
}

}  // namespace corvalith::ziroraraz
