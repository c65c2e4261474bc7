// The pictures a camera reader hands its clients, each a pure function on byte
// buffers: the placeholder ring shown while no fresh frame is there, an NV12 frame
// fitted into another size (aspect kept, black bars), and the other two layouts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvalith::camshare {

enum class PixelKind : std::uint8_t { Nv12 = 0, Yuy2 = 1, I420 = 2 };

[[nodiscard]] std::size_t picture_bytes(PixelKind kind, std::uint32_t width, std::uint32_t height);

// A light ring on a dark background, NV12, sides rounded down to even (at least 2).
[[nodiscard]] std::vector<std::uint8_t> placeholder_picture(std::uint32_t width, std::uint32_t height);
void scale_nv12(std::span<const std::uint8_t> source, std::uint32_t sw, std::uint32_t sh,
                std::span<std::uint8_t> destination, std::uint32_t dw, std::uint32_t dh);
void nv12_to_i420(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height,
                  std::span<std::uint8_t> destination);
void nv12_to_yuy2(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height,
                  std::span<std::uint8_t> destination);

}  // namespace corvalith::camshare
