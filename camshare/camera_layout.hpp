// The camera's shared memory: a 4,096-byte header, then three frame slots of NV12
// pixels, each slot guarded by a sequence lock. One writer (the desktop program),
// any number of readers in other processes; no lock is shared between them. All
// numbers are little-endian and naturally aligned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvalith::camshare {

inline constexpr std::size_t kSectionSize = 9'342'976;  // 0x8E9000
inline constexpr std::uint32_t kDataOffset = 4096;
inline constexpr std::uint32_t kSlotCount = 3;
inline constexpr std::uint32_t kSlotSize = 3'112'960;  // 0x2F8000
inline constexpr std::uint32_t kMaxWidth = 1920;
inline constexpr std::uint32_t kMaxHeight = 1080;
inline constexpr std::uint32_t kVersion = 1;
inline constexpr char kMagic[4] = {'Q', 'C', 'A', 'M'};

// Header fields, by byte offset.
namespace header {
inline constexpr std::size_t kMagic = 0;
inline constexpr std::size_t kVersion = 4;
inline constexpr std::size_t kDataOffset = 8;
inline constexpr std::size_t kSlotCount = 12;
inline constexpr std::size_t kSlotSize = 16;
inline constexpr std::size_t kMaxWidth = 20;
inline constexpr std::size_t kMaxHeight = 24;
inline constexpr std::size_t kSequence = 32;
inline constexpr std::size_t kHeartbeatMs = 40;
inline constexpr std::size_t kStopped = 48;
inline constexpr std::size_t kWriterPid = 52;
inline constexpr std::size_t kSlots = 64;  // three 64-byte slot descriptors
inline constexpr std::size_t kSlotDescriptorSize = 64;
}  // namespace header

// Slot descriptor fields, by offset inside the descriptor.
namespace slot {
inline constexpr std::size_t kLock = 0;
inline constexpr std::size_t kWidth = 8;
inline constexpr std::size_t kHeight = 12;
inline constexpr std::size_t kRateNum = 16;
inline constexpr std::size_t kRateDen = 20;
inline constexpr std::size_t kStamp = 24;
}  // namespace slot

// The section names of the two camera routes.
inline constexpr const char* kDirectShowSection = "Local\\CorvalithCamera";
inline constexpr const char* kWindows11Section = "Global\\CorvalithCameraMF";
// Who may open the Windows 11 section: SYSTEM, Local Service and Administrators in
// full, interactive users read and write.
inline constexpr const char* kWindows11Security = "D:P(A;;GA;;;SY)(A;;GA;;;LS)(A;;GA;;;BA)(A;;GRGW;;;IU)";

// Offset of slot i's descriptor and of its pixels.
[[nodiscard]] constexpr std::size_t slot_descriptor(std::uint32_t i) { return header::kSlots + i * header::kSlotDescriptorSize; }
[[nodiscard]] constexpr std::size_t slot_pixels(std::uint32_t i) { return kDataOffset + std::size_t{i} * kSlotSize; }

// Plain and ordered access to the view's fields. The locks and the sequence are
// stored with release and read with acquire ordering, so a reader that sees a
// complete lock sees the pixels before it.
[[nodiscard]] std::uint32_t load_u32(const std::uint8_t* view, std::size_t at);
[[nodiscard]] std::uint64_t load_u64(const std::uint8_t* view, std::size_t at);
void store_u32(std::uint8_t* view, std::size_t at, std::uint32_t value);
void store_u64(std::uint8_t* view, std::size_t at, std::uint64_t value);
[[nodiscard]] std::uint64_t acquire_u64(const std::uint8_t* view, std::size_t at);
void release_u64(std::uint8_t* view, std::size_t at, std::uint64_t value);

// Whether the seven constant fields hold their values (a view long enough assumed).
[[nodiscard]] bool header_intact(const std::uint8_t* view, std::size_t length);
// Writes the constant part, sequence 0 and the three locks 0, magic last, unless the
// header is intact already; heartbeat, stopped and writer id are left alone.
void camshare_init_header(std::uint8_t* view, std::size_t length);

}  // namespace corvalith::camshare
