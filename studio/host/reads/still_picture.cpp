/*
 * Turns pixels into the JSON answer for a picker. take_direct_still gets them from one of the
 * readers, draw_source_still from the engine behind a source view, and both end in still_answer,
 * which encodes them. Failures of a reader and of the encoder go through still_failure, so they
 * read alike.
 */
#include "studio/host/reads/still_picture.hpp"

#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/text/base64.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/picture/jpeg_encoding.hpp"

namespace corvalith::studio {

std::expected<json::Value, std::string> still_answer(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                     std::uint32_t height, std::string_view target) {
  auto jpeg = ziroraraz::encode_jpeg(rgba, width, height, true, kStillQuality);
  if (!jpeg) return std::unexpected(still_failure(target, ziroraraz::to_text(jpeg.error())));
  // Only a view of the encoded bytes, so jpeg has to stay alive until the base64 text is built.
  const std::string_view bytes(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
  return json::Value{{"image", "data:image/jpeg;base64," + base::encode_base64(bytes)},
                     {"width", width},
                     {"height", height}};
}

std::string still_failure(std::string_view target, std::string_view reason) {
  return fmt::format("\"{}\"'s picture couldn't be made ({})", target, reason);
}

std::string still_target_name(const StillTarget& target) {
  if (const auto* screen = std::get_if<still::Screen>(&target)) return fmt::format("display {}", screen->index);
  if (const auto* window = std::get_if<still::Window>(&target)) return fmt::format("window {}", window->id);
  return std::get<still::Named>(target).text;
}

std::expected<json::Value, std::string> take_direct_still(const StillRequest& request, const StillReaders& readers) {
  // Exactly one branch fills this. The last may use std::get because the two other kinds of target
  // are ruled out by then; a new kind would need its own branch here and in still_target_name.
  ziroraraz::EngineResult<ziroraraz::StillPicture> picture;
  if (const auto* screen = std::get_if<still::Screen>(&request.target)) {
    picture = readers.display(screen->index, request.width);
  } else if (const auto* window = std::get_if<still::Window>(&request.target)) {
    picture = readers.window(window->id, request.width);
  } else {
    picture = readers.camera(std::get<still::Named>(request.target).text, request.width);
  }
  const auto name = still_target_name(request.target);
  if (!picture) return std::unexpected(still_failure(name, ziroraraz::to_text(picture.error())));
  // The answer gives the size of the picture that came back; the width asked for goes only to the
  // reader.
  return still_answer(picture->rgba, picture->width, picture->height, name);
}

std::expected<json::Value, std::string> draw_source_still(const SourceView& view, const StillTarget& target) {
  auto picture = view.engine->source_picture(view.source, view.width, view.height);
  // Having no picture counts as an answer here, whatever the reason; only a failed encoding
  // returns an error.
  if (!picture) return no_still();
  return still_answer(picture->bytes, picture->width, picture->height, still_target_name(target));
}

}  // namespace corvalith::studio
