// Whether a scene carries sound only: the source kinds that never show a
// picture, and the walk of OBS's scene list through nested scenes.
#pragma once

#include <optional>
#include <string_view>

#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

enum class AudioOnly : unsigned char { Yes, No, NoSuchScene };

// Yes or no; none for a scene that isn't there.
[[nodiscard]] constexpr std::optional<bool> answer_of(AudioOnly a) {
  if (a == AudioOnly::NoSuchScene) return std::nullopt;
  return a == AudioOnly::Yes;
}

// The sound capture kinds, compared byte for byte.
[[nodiscard]] bool is_audio_capture_kind(std::string_view kind);

// Over enabled items, each nested scene once. An item without a kind is a
// nested scene; when the list has no scene of its name it is a group, which shows.
[[nodiscard]] AudioOnly scene_list_is_audio_only(const ObsSceneList& list, std::string_view scene);

}  // namespace corvalith::obs
