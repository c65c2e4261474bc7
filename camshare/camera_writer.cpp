/*
 * Publishes frames into the shared section and tells readers when the feed ends.
 * camshare_open_writer prepares the header and picks up the stored sequence, then each
 * camshare_write_frame fills the next of the three slots in turn. Within a frame the order is
 * lock, contents, lock, sequence, heartbeat, which is what the reader's checks are built on.
 */
#include "camshare/camera_writer.hpp"

#include <cstring>

#include "camshare/camera_layout.hpp"

namespace corvalith::camshare {

CameraWriter& CameraWriter::operator=(CameraWriter&& o) noexcept {
  if (this != &o) {
    // The section held so far is marked stopped before it is replaced. The source loses its view
    // in the move, so releasing it later can't stop the section taken over here.
    release();
    memory_ = std::move(o.memory_);
    next_ = o.next_;
  }
  return *this;
}

void CameraWriter::release() {
  if (std::uint8_t* v = memory_.view()) {
    store_u32(v, header::kStopped, 1);
    release_u64(v, header::kHeartbeatMs, 0);
  }
  memory_.close();
}

CameraWriter camshare_open_writer(CameraMemory memory, std::uint32_t pid) {
  CameraWriter w;
  std::uint8_t* v = memory.view();
  camshare_init_header(v, memory.length());
  // Continuing the stored count keeps a reader from mistaking a new frame for the one it holds.
  w.next_ = acquire_u64(v, header::kSequence);
  store_u32(v, header::kWriterPid, pid);
  store_u32(v, header::kStopped, 0);
  w.memory_ = std::move(memory);
  return w;
}

WriteStatus camshare_write_frame(CameraWriter& writer, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t rate_num, std::uint32_t rate_den, std::uint64_t stamp,
                                 std::span<const std::uint8_t> luma, std::span<const std::uint8_t> chroma,
                                 std::uint64_t heartbeat_ms) {
  if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0 || width > kMaxWidth || height > kMaxHeight) {
    return BadSize{width, height};
  }
  const std::size_t pixels = std::size_t{width} * height;
  if (luma.size() != pixels || chroma.size() != pixels / 2) return BadPlanes{};
  std::uint8_t* v = writer.memory_.view();
  if (v == nullptr) return BadPlanes{};
  const std::uint64_t n = writer.next_;
  const auto k = static_cast<std::uint32_t>(n % kSlotCount);
  const std::size_t d = slot_descriptor(k);
  // An odd lock marks the slot as being written. With n = 4, slot 1 gets 9 now and 10 when done,
  // twice the sequence 5 published afterwards.
  release_u64(v, d + slot::kLock, 2 * n + 1);
  store_u32(v, d + slot::kWidth, width);
  store_u32(v, d + slot::kHeight, height);
  store_u32(v, d + slot::kRateNum, rate_num == 0 ? 1 : rate_num);
  store_u32(v, d + slot::kRateDen, rate_den == 0 ? 1 : rate_den);
  store_u64(v, d + slot::kStamp, stamp);
  std::memcpy(v + slot_pixels(k), luma.data(), luma.size());
  std::memcpy(v + slot_pixels(k) + luma.size(), chroma.data(), chroma.size());
  release_u64(v, d + slot::kLock, 2 * n + 2);
  writer.next_ = n + 1;
  release_u64(v, header::kSequence, n + 1);
  store_u32(v, header::kStopped, 0);
  // A heartbeat of 0 means no feed to readers, so a zero clock is stored as 1.
  release_u64(v, header::kHeartbeatMs, heartbeat_ms == 0 ? 1 : heartbeat_ms);
  return Written{};
}

void camshare_blank(CameraWriter& writer) {
  std::uint8_t* v = writer.memory_.view();
  if (v == nullptr) return;
  // Readers are turned away before the pixels are cleared.
  store_u32(v, header::kStopped, 1);
  release_u64(v, header::kHeartbeatMs, 0);
  for (std::uint32_t i = 0; i < kSlotCount; ++i) {
    // The odd value makes a copy in progress fail its second lock check. The writer's own count
    // isn't reset, so a later frame resumes with the next number.
    release_u64(v, slot_descriptor(i) + slot::kLock, 1);
    std::memset(v + slot_pixels(i), 0, kSlotSize);
    release_u64(v, slot_descriptor(i) + slot::kLock, 0);
  }
  release_u64(v, header::kSequence, 0);
}

}  // namespace corvalith::camshare
