// What go-live and the encode-budget check need to know of the Studio's outputs to
// plan their encodes: the settings, the destinations' cap, and whether the replay
// buffer works, the recording runs, some source shows on one output only and the
// vertical canvas is on. Both reads load the settings on first use and change
// nothing else. Beside them, the live status of every stream output the Studio runs.
#pragma once

#include <filesystem>
#include <optional>

#include "base/json/value.hpp"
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

// Taken on the window's thread; the host turns it into the StreamOutputInfo it answers.
struct StreamOutputFacts {
  StudioSettings settings;
  std::optional<StreamCap> adjustments;
  bool replay_ok = false;
  bool recording_active = false;
  bool split_visibility = false;
  bool vertical_on = false;
};

[[nodiscard]] EncodeBudgetFacts encode_budget(StudioState& state, const std::filesystem::path& data_folder);
[[nodiscard]] StreamOutputFacts stream_output_info(StudioState& state, const std::filesystem::path& data_folder);

// Each encode group's status object by its name, and the Studio's own main stream
// under "main" unless a group holds that name; none when there is neither. Every
// object also carries "engine_skipped" and, when the engine tells, "encode_ms".
[[nodiscard]] std::optional<json::Value> outputs_status(const StudioState& state);

// The engine's encode time to a tenth of a millisecond (halves away from zero);
// null when it isn't a finite number.
[[nodiscard]] json::Value encode_ms_value(float ms);

}  // namespace corvalith::studio
