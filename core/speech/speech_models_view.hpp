// The speech-recognition models as the speech routes list them, each with its
// download state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "base/json/value_fwd.hpp"

namespace corvalith::core {

namespace model_state {
struct Ready {};
struct Missing {};
struct Downloading {
  std::uint8_t percent = 0;  // 0 to 100
};
struct Failed {
  std::string reason;
};
}  // namespace model_state

using SpeechModelState =
    std::variant<model_state::Ready, model_state::Missing, model_state::Downloading, model_state::Failed>;

struct SpeechModelEntry {
  std::string id;
  std::string label;
  std::uint64_t mb = 0;
  SpeechModelState state;
};

// "percent" only while downloading, "reason" only after a failure.
[[nodiscard]] json::Value speech_models_to_json(std::span<const SpeechModelEntry> models);

}  // namespace corvalith::core
