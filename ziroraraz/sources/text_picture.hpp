// Text drawn into a picture on the processor: shaped by HarfBuzz, rasterised by
// FreeType from the fonts fontconfig knows (plus a fonts folder of our own), then
// layered as background, shadow, outline, fill and colour glyphs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ziroraraz/graph/text/text_style.hpp"
#include "ziroraraz/picture/picture_file.hpp"
#include "ziroraraz/source/source_openers.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kGlyphCacheRenders = 2000;
inline constexpr std::uint32_t kMostTextSide = 8192;

struct TextRendererState;

// One per engine, shared by every source that draws text; each render holds the
// renderer's own lock for the whole call, so any thread may draw.
class TextRenderer {
 public:
  explicit TextRenderer(const std::optional<std::filesystem::path>& fonts_folder);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  [[nodiscard]] std::uint64_t renders() const;
  [[nodiscard]] std::size_t cached_glyphs() const;

 private:
  friend Picture render_text_picture(TextRenderer& renderer, std::string_view text, const TextStyle& style);
  mutable std::mutex lock_;
  std::unique_ptr<TextRendererState> state_;  // under lock_
};

[[nodiscard]] std::shared_ptr<TextRenderer> new_text_renderer(const std::optional<std::filesystem::path>& fonts_folder);
// The engine's text system: the system's fonts plus the fonts folder set for the process.
[[nodiscard]] std::shared_ptr<TextRenderer> make_text_system();

// Straight alpha; at least 1 x 1; never fails.
[[nodiscard]] Picture render_text_picture(TextRenderer& renderer, std::string_view text, const TextStyle& style);

// The countdown's text for the time left (seconds, nanoseconds), or its end text.
[[nodiscard]] std::string format_countdown_text(std::string_view before, std::string_view end,
                                                std::optional<std::pair<std::uint64_t, std::uint32_t>> remaining);

// What `EngineServices::render_text` is set to: a text source's picture.
[[nodiscard]] PictureMaker text_picture_service(std::shared_ptr<TextRenderer> renderer);

}  // namespace corvalith::ziroraraz
