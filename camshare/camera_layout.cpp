/*
 * Reads and writes the header and slot fields of a mapped camera section by byte offset, and
 * checks or prepares its header. The memcpy loads and stores give no ordering between processes;
 * the acquire and release pair supplies it. A writer runs camshare_init_header before it uses any
 * other field, and readers ask header_intact whether the rest of the view may be interpreted.
 */
#include "camshare/camera_layout.hpp"

#include <atomic>
#include <cstring>

namespace corvalith::camshare {

namespace {

// Every field is naturally aligned in a page-aligned view.
template <class T>
T* field(std::uint8_t* view, std::size_t at) {
  // std::atomic_ref needs an aligned object, so `at` must be a multiple of the size of T, as 32
  // and 40 are for 64-bit words.
  return reinterpret_cast<T*>(view + at);  // NOLINT: the layout is the contract
}
template <class T>
const T* field(const std::uint8_t* view, std::size_t at) {
  return reinterpret_cast<const T*>(view + at);  // NOLINT
}

}  // namespace

std::uint32_t load_u32(const std::uint8_t* view, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, view + at, sizeof v);
  return v;
}
std::uint64_t load_u64(const std::uint8_t* view, std::size_t at) {
  std::uint64_t v = 0;
  std::memcpy(&v, view + at, sizeof v);
  return v;
}
void store_u32(std::uint8_t* view, std::size_t at, std::uint32_t value) { std::memcpy(view + at, &value, sizeof value); }
void store_u64(std::uint8_t* view, std::size_t at, std::uint64_t value) { std::memcpy(view + at, &value, sizeof value); }

std::uint64_t acquire_u64(const std::uint8_t* view, std::size_t at) {
  // The view is read-only in readers: an atomic load of the aligned word reads it as it is.
  return std::atomic_ref<std::uint64_t>(*const_cast<std::uint64_t*>(field<std::uint64_t>(view, at)))
      .load(std::memory_order_acquire);
}
void release_u64(std::uint8_t* view, std::size_t at, std::uint64_t value) {
  std::atomic_ref<std::uint64_t>(*field<std::uint64_t>(view, at)).store(value, std::memory_order_release);
}

// The length is tested first, so a view shorter than the section fails before any field is read.
bool header_intact(const std::uint8_t* view, std::size_t length) {
  return length >= kSectionSize && std::memcmp(view + header::kMagic, kMagic, 4) == 0 &&
         load_u32(view, header::kVersion) == kVersion && load_u32(view, header::kDataOffset) == kDataOffset &&
         load_u32(view, header::kSlotCount) == kSlotCount && load_u32(view, header::kSlotSize) == kSlotSize &&
         load_u32(view, header::kMaxWidth) == kMaxWidth && load_u32(view, header::kMaxHeight) == kMaxHeight;
}

void camshare_init_header(std::uint8_t* view, std::size_t length) {
  // An intact header keeps its sequence, so a writer reopening the section can go on counting from
  // it.
  if (header_intact(view, length)) return;
  store_u32(view, header::kVersion, kVersion);
  store_u32(view, header::kDataOffset, kDataOffset);
  store_u32(view, header::kSlotCount, kSlotCount);
  store_u32(view, header::kSlotSize, kSlotSize);
  store_u32(view, header::kMaxWidth, kMaxWidth);
  store_u32(view, header::kMaxHeight, kMaxHeight);
  release_u64(view, header::kSequence, 0);
  // A lock of 0 matches no frame, because readers expect twice a sequence number that starts at 1.
  for (std::uint32_t i = 0; i < kSlotCount; ++i) release_u64(view, slot_descriptor(i) + slot::kLock, 0);
  // The magic last: a reader that sees it sees the rest.
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(view + header::kMagic, kMagic, 4);
}

}  // namespace corvalith::camshare
