// A still of the program picture for drawing the vertical cut's regions on:
// the built-in Studio's scene on air when it can give one, else OBS's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::uint32_t kStudioPictureWidth = 640;
inline constexpr std::uint32_t kObsPictureWidth = 960;
inline constexpr int kObsPictureQuality = 70;
inline constexpr std::string_view kNoObsScene = "OBS has no scene on air.";

// `image` is a data URL; the size is the picture's own (the Studio's PNG) or
// OBS's output size (its JPEG is only 960 pixels wide).
struct GoLivePicture {
  std::string image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const GoLivePicture&) const = default;
};
CORVALITH_JSON_RECORD(GoLivePicture);

// Width and height from the PNG header, read from the first 32 Base64
// characters after "data:image/png;base64,"; none when they don't decode.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size_from_data_url(std::string_view url);

// Only OBS's failures are answered: any failure of the Studio's falls back to OBS.
[[nodiscard]] async::Task<EngineResult<GoLivePicture>> golive_picture(EngineRef engine);

}  // namespace corvalith::engine
