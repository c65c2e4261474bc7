// Picture files: a still picture, an animated GIF or WebP read once from its file and
// decoded whole into memory (PNG, JPEG, GIF, WebP, BMP), frame by frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kMostPictureFileBytes = 512'000'000;
inline constexpr std::uint64_t kMostDecodedPictureBytes = 536'870'912;

// RGBA rows; `premultiplied` says whether colour is already multiplied by alpha.
struct Picture {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool premultiplied = false;
};

struct AnimationFrame {
  Picture picture;
  std::uint64_t delay_ns = 0;
};

struct PictureAnimation {
  std::vector<AnimationFrame> frames;  // never empty
  std::uint64_t total_ns = 0;          // 0 for a still picture
};

enum class AlphaForm : std::uint8_t { Premultiplied, Straight };

// `alpha`: premultiplied as picture sources keep them; the engine's own picture form
// is straight, so its picture service asks for that.
[[nodiscard]] EngineResult<PictureAnimation> decode_picture(std::span<const std::uint8_t> bytes,
                                                            AlphaForm alpha = AlphaForm::Premultiplied);
[[nodiscard]] EngineResult<PictureAnimation> open_picture_file(const std::filesystem::path& path,
                                                               AlphaForm alpha = AlphaForm::Premultiplied);
[[nodiscard]] EngineResult<Picture> premultiply_picture(std::uint32_t width, std::uint32_t height,
                                                        std::vector<std::uint8_t> rgba);
[[nodiscard]] const AnimationFrame& animation_frame_at(const PictureAnimation& animation, std::uint64_t elapsed_ns);

}  // namespace corvalith::ziroraraz
