/*
 * Takes the newest frame out of a shared section without ever blocking the writer. Both entry
 * points first ask live() whether the feed is current, then turn the sequence number into a slot.
 * read_newest also checks the slot's lock around its copy and tries again when the writer got in
 * between.
 */
#include "camshare/camera_reader.hpp"

#include <atomic>
#include <chrono>
#include <cstring>

#include "camshare/camera_layout.hpp"

namespace corvalith::camshare {

namespace {

constexpr int kCopyAttempts = 4;

bool good_size(std::uint32_t w, std::uint32_t h) {
  return w >= 2 && h >= 2 && w <= kMaxWidth && h <= kMaxHeight && w % 2 == 0 && h % 2 == 0;
}

bool live(const std::uint8_t* view, std::size_t length, std::uint64_t now) {
  if (view == nullptr || !header_intact(view, length) || load_u32(view, header::kStopped) != 0) return false;
  const std::uint64_t h = acquire_u64(view, header::kHeartbeatMs);
  // Clocks may differ a little, so a heartbeat slightly ahead counts as age 0. With now at 5000,
  // heartbeats from 4000 to 6000 are live. The limit saturates instead of wrapping round.
  const std::uint64_t ahead_limit = now > UINT64_MAX - kFreshMs ? UINT64_MAX : now + kFreshMs;
  const std::uint64_t age = h > now ? 0 : now - h;
  return h != 0 && h <= ahead_limit && age <= kFreshMs;
}

FrameInfo info_of(const std::uint8_t* view, std::uint32_t k, std::uint64_t n) {
  const std::size_t d = slot_descriptor(k);
  return {load_u32(view, d + slot::kRateNum), load_u32(view, d + slot::kRateDen), n, load_u32(view, d + slot::kWidth),
          load_u32(view, d + slot::kHeight)};
}

}  // namespace

std::optional<FrameInfo> peek_newest(const std::uint8_t* view, std::size_t length, std::uint64_t now) {
  if (!live(view, length, now)) return std::nullopt;
  const std::uint64_t n = acquire_u64(view, header::kSequence);
  if (n == 0) return std::nullopt;
  // Sequence numbers start at 1, so frame 1 is in slot 0 and frame 5 in slot 1.
  const auto k = static_cast<std::uint32_t>((n - 1) % kSlotCount);
  auto info = info_of(view, k, n);
  if (!good_size(info.width, info.height)) return std::nullopt;
  return info;
}

ReadNewest read_newest(const std::uint8_t* view, std::size_t length, std::uint64_t now, std::uint64_t held,
                       std::vector<std::uint8_t>& frame) {
  if (!live(view, length, now)) return Absent{};
  for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
    const std::uint64_t n = acquire_u64(view, header::kSequence);
    if (n == 0) return Absent{};
    if (n == held) return Unchanged{};
    const auto k = static_cast<std::uint32_t>((n - 1) % kSlotCount);
    const std::size_t d = slot_descriptor(k);
    const std::uint64_t s = acquire_u64(view, d + slot::kLock);
    // A complete frame n has lock 2n, for example 10 for frame 5. Any other value means the slot
    // is being rewritten or holds another frame, so the sequence is read afresh.
    if (s != 2 * n) continue;
    const auto info = info_of(view, k, n);
    // This also bounds the copy: the largest accepted frame has 3,110,400 bytes, which fits in a
    // slot.
    if (!good_size(info.width, info.height)) return Absent{};
    const std::size_t bytes = std::size_t{info.width} * info.height * 3 / 2;
    frame.resize(bytes);
    std::memcpy(frame.data(), view + slot_pixels(k), bytes);
    // Keeps the pixel reads ahead of the second lock read; an acquire load alone orders only what
    // follows it.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (acquire_u64(view, d + slot::kLock) == s) return Copied{info};
  }
  return Unchanged{};
}

std::uint64_t now_ms() {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace corvalith::camshare
