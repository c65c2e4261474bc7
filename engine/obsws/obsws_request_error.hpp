// The failures of obs-websocket requests: a request status code of the
// protocol and the comment sent with it. Handlers turn an absent or unreadable
// value into one of the fixed failures here; the comments name the field.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvalith::engine {

inline constexpr std::uint16_t kObswsMissingRequestField = 300;
inline constexpr std::uint16_t kObswsInvalidRequestFieldType = 401;
inline constexpr std::uint16_t kObswsRequestFieldOutOfRange = 402;
inline constexpr std::uint16_t kObswsResourceNotFound = 600;
inline constexpr std::uint16_t kObswsRequestProcessingFailed = 702;

struct ObswsRequestError {
  std::uint16_t code = 0;
  std::string comment;
  friend bool operator==(const ObswsRequestError&, const ObswsRequestError&) = default;
};

[[nodiscard]] ObswsRequestError obsws_request_error(std::uint16_t code, std::string_view comment);

template <class T>
using ObswsResult = std::expected<T, ObswsRequestError>;

// What was looked up and not found (600).
enum class ObswsMissing : std::uint8_t { Input, SceneItemsByName, SceneItemById, Filter };
// A request field that could not be read as the type the handler needs (401).
enum class ObswsField : std::uint8_t { SearchOffset, InputAudioSyncOffset, MediaCursor, SceneItemIndex, FilterIndex };
// Which handler could not turn the Studio's item transform into the
// protocol's; each sends its own comment (702).
enum class ObswsTransformRead : std::uint8_t { TheItems, Item, CurrentItem };

[[nodiscard]] ObswsRequestError obsws_not_found(ObswsMissing what);
[[nodiscard]] ObswsRequestError obsws_field_type_error(ObswsField field);
[[nodiscard]] ObswsRequestError obsws_transform_error(ObswsTransformRead which);
[[nodiscard]] ObswsRequestError obsws_transition_name_missing();

template <class T>
[[nodiscard]] ObswsResult<T> obsws_item_or_not_found(std::optional<T> item, ObswsMissing what) {
  if (item) return std::move(*item);
  return std::unexpected(obsws_not_found(what));
}

template <class T>
[[nodiscard]] ObswsResult<T> obsws_field_type(std::optional<T> value, ObswsField field) {
  if (value) return std::move(*value);
  return std::unexpected(obsws_field_type_error(field));
}

template <class T>
[[nodiscard]] ObswsResult<T> obsws_missing_transition_name(std::optional<T> value) {
  if (value) return std::move(*value);
  return std::unexpected(obsws_transition_name_missing());
}

// The conversion's own failure is dropped; only the comment goes out.
template <class T, class E>
[[nodiscard]] ObswsResult<T> obsws_transform_unreadable(std::expected<T, E> read, ObswsTransformRead which) {
  if (read) return std::move(*read);
  return std::unexpected(obsws_transform_error(which));
}

// "A scene with that name already exists." (702)
[[nodiscard]] ObswsRequestError obsws_scene_exists();

}  // namespace corvalith::engine
