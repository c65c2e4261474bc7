#include "obs/control/scene_audio_only.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

namespace corvalith::obs {

bool is_audio_capture_kind(std::string_view kind) {
  constexpr std::array<std::string_view, 10> kSoundOnly{
      "wasapi_input_capture",     "wasapi_output_capture", "wasapi_process_output_capture", "coreaudio_input_capture",
      "coreaudio_output_capture", "pulse_input_capture",   "pulse_output_capture",          "alsa_input_capture",
      "jack_output_capture",      "sck_audio_capture"};
  return std::find(kSoundOnly.begin(), kSoundOnly.end(), kind) != kSoundOnly.end();
}

AudioOnly scene_list_is_audio_only(const ObsSceneList& list, std::string_view scene) {
  auto find = [&](std::string_view name) -> const ObsScene* {
    auto it = std::find_if(list.scenes.begin(), list.scenes.end(), [&](const ObsScene& s) { return s.name == name; });
    return it == list.scenes.end() ? nullptr : &*it;
  };
  if (find(scene) == nullptr) return AudioOnly::NoSuchScene;
  std::unordered_set<std::string> visited{std::string(scene)};
  std::vector<std::string> stack{std::string(scene)};
  while (!stack.empty()) {
    const std::string name = std::move(stack.back());
    stack.pop_back();
    const ObsScene* current = find(name);
    if (current == nullptr) continue;
    for (const auto& item : current->items) {
      if (!item.enabled) continue;
      if (!item.kind) {
        if (find(item.source) == nullptr) return AudioOnly::No;
        if (visited.insert(item.source).second) stack.push_back(item.source);
        continue;
      }
      if (!is_audio_capture_kind(*item.kind)) return AudioOnly::No;
    }
  }
  return AudioOnly::Yes;
}

}  // namespace corvalith::obs
