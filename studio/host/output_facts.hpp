// What go-live and the encode-budget check need to know of the Studio's outputs to
// plan their encodes: the settings, the destinations' cap, and whether the replay
// buffer works, the recording runs, some source shows on one output only and the
// vertical canvas is on. Both reads load the settings on first use and change
// nothing else.
#pragma once

#include <filesystem>
#include <optional>

#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

struct EncodeBudgetFacts {
  StudioSettings settings;
  bool replay_ok = false;
  bool split_visibility = false;  // some source shows only on the stream or only in the recording
  bool vertical_on = false;
  std::optional<StreamCap> adjustments;
};

struct StreamOutputInfo {
  StudioSettings settings;
  std::optional<StreamCap> adjustments;
  bool replay_ok = false;
  bool recording_active = false;
  bool split_visibility = false;
  bool vertical_on = false;
};

[[nodiscard]] EncodeBudgetFacts encode_budget(StudioState& state, const std::filesystem::path& data_folder);
[[nodiscard]] StreamOutputInfo stream_output_info(StudioState& state, const std::filesystem::path& data_folder);

}  // namespace corvalith::studio
