// The per-source ring of staging buffers that RGBA and screen uploads share: up to
// three, so a fast source runs up to two pictures ahead of the card.
#pragma once

#include <memory>
#include <vector>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kStagingBuffersPerSource = 3;
// Rows of a multiple of 64 pixels are a multiple of 256 bytes, as copies want.
inline constexpr std::uint32_t kStagingWidthStep = 64;

struct StagingBuffer {
  std::shared_ptr<vk::Buffer> buffer;
  std::uint64_t busy_until = 0;  // ready once the card passed this submission
};

struct StagingRing {
  std::vector<StagingBuffer> buffers;
  std::uint32_t width = 0, height = 0;
};

// False when the staging path doesn't fit (then the caller writes through the queue).
[[nodiscard]] bool upload_through_staging(Compositor& c, std::uint64_t source, const Target& texture,
                                          std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> bytes);
[[nodiscard]] std::array<float, 12> yuv_rows(bool bt709, bool full_range);

}  // namespace corvalith::ziroraraz
