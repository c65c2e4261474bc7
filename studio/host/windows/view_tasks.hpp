// The window-thread bodies of the view operations: one view attached, all three
// placed at once, the pointer over them and the preview's pause read. Each runs
// with the Studio state borrowed inside the task frame.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::studio {

struct StudioState;

[[nodiscard]] std::expected<void, std::string> attach_view_task(StudioState& state, const ViewWindowLayer& layer,
                                                                ViewKind kind, std::optional<PreviewRect> at);
// Absent views go first; every present one is attached even after a failure,
// and the first failure (preview, program, vertical) is the answer. All window
// changes land together.
[[nodiscard]] std::expected<void, std::string> place_views_now(StudioState& state, const ViewWindowLayer& layer,
                                                               std::optional<PreviewRect> preview,
                                                               std::optional<PreviewRect> program,
                                                               std::optional<PreviewRect> vertical);
void set_preview_cursor_now(StudioState& state, const std::string& cursor);

}  // namespace corvalith::studio
