/*
 * Turns a picture request into a value that can be drawn later: a named source goes through
 * source_view_size, a scene item through item_picture_request, which also gives its holder. Each
 * path can end in an error text, in success with nothing to draw, or in a filled request.
 */
#include "studio/host/picture_task.hpp"

#include <string_view>
#include <utility>

#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

std::expected<std::optional<PictureRequest>, std::string> picture_task(StudioState& state,
                                                                      const command::Picture& asked) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;
  const auto& target = asked.target;
  if (!target.item) {
    auto view = source_view_size(stage, target.name, asked.size);
    if (!view) return std::unexpected(to_text(view.error()));
    // An empty view is a success without a picture, not an error, so callers must check both
    // layers.
    if (!*view) return std::optional<PictureRequest>();
    return PictureRequest{std::nullopt, std::move(**view), asked.flag};
  }
  // An empty name is not compared with the item's source.
  std::optional<std::string_view> expected;
  if (!asked.source.empty()) expected = asked.source;
  auto request = item_picture_request(stage, target.name, *target.item, expected, asked.size);
  if (!request) return std::unexpected(to_text(request.error()));
  auto& [view, holder] = *request;
  if (!view) return std::optional<PictureRequest>();
  return PictureRequest{std::move(holder), std::move(*view), asked.flag};
}

}  // namespace corvalith::studio
