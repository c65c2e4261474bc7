#include "studio/host/changes/vertical_follow_task.hpp"

#include "studio/host/reads/studio_reads.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

std::expected<json::Value, std::string> vertical_follow_task(const StudioState& state, const json::Value& follow) {
  if (follow.is_null()) return vertical_follow_off();
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  // No follow ever starts here, so there is none in place to end first.
  if (follow.is_object() && follow.contains("scene")) return std::unexpected(std::string(texts::kNoFaceFollow));
  return vertical_follow_off();
}

}  // namespace corvalith::studio
