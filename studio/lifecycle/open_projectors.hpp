// The Studio's open projectors: each one a window of the desktop showing one
// picture of the engine on its own (the program, one scene, or the multiview of
// every scene), kept in the Studio's list with its number and the request it was
// opened with. Dropping a record closes its window; nothing is drawn into it
// afterwards.
//
// The window itself is the desktop's: the Studio hands it what to show through
// the context's `ProjectorOpener`.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/lifecycle/multiview_refresh.hpp"
#include "studio/session/projectors.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

inline constexpr std::string_view kProjectorNotMade = "The projector's window couldn't be made.";
inline constexpr std::string_view kProjectorNotDrawn = "the projector couldn't be drawn: ";
inline constexpr std::string_view kProgramProjectorTitle = "Projector: what's on air";
inline constexpr std::string_view kNamedProjectorTitle = "Projector: ";
inline constexpr std::string_view kMultiviewProjectorTitle = "Multiview";

// An open projector's window; its destructor stops the drawing, then closes it.
class ProjectorWindow {
 public:
  virtual ~ProjectorWindow() = default;
  // Above the other windows or not; a full-screen projector stays above them.
  virtual void set_on_top(bool on_top) = 0;
  // No cursor over the picture.
  virtual void set_hide_cursor(bool hide) = 0;
};

// What a projector window is asked to show and how.
struct ProjectorShow {
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  std::optional<std::string> scene;  // none: the program
  // A multiview's own record, shared by the Studio's list and the window: the
  // window draws it and keeps its size, the Studio keeps its scenes and options.
  std::shared_ptr<MultiviewView> multiview;
  std::string title;
  std::uint32_t canvas_width = 1;
  std::uint32_t canvas_height = 1;
  std::optional<std::uint32_t> screen;  // full screen on that display (as the screens list counts)
  bool on_top = false;
  bool hide_cursor = false;
  // On the window's thread, after the user closed the window (the window stays
  // until the Studio drops it), or after its display went away.
  std::function<void()> closed;
};

using ProjectorOpener = std::function<std::expected<std::unique_ptr<ProjectorWindow>, std::string>(ProjectorShow show)>;

struct OpenProjector {
  std::uint64_t id = 0;
  ProjectorReq request;
  ProjectorShow show;  // as it was opened, without the engine
  ProjectorOpener opener;
  std::unique_ptr<ProjectorWindow> window;
};

struct StudioState;

// The open projectors' requests; the list is emptied, so every window closes.
[[nodiscard]] std::vector<ProjectorReq> take_projectors(StudioState& state);
// Writes the open projectors' requests, "source" ones left out; nothing while the
// settings don't restore projectors.
void save_projectors(StudioState& state, const std::filesystem::path& data_folder);

// Around a change of the engine's picture: every window closes with the old
// engine, and opens again, with the same number, on the one running after it. One
// that doesn't open again leaves the list.
[[nodiscard]] std::vector<OpenProjector> close_projector_windows(StudioState& state);
void reopen_projector_windows(StudioState& state, std::vector<OpenProjector> closed);
// After a change of the settings: each window above the others while its request
// or the settings ask for it, the cursor hidden as the settings say, and the
// multiviews refreshed.
void refresh_projector_windows(StudioState& state);
// After a scene edit: each multiview draws again when its scenes, the Studio Mode
// preview or its options changed.
void refresh_multiview_projectors(StudioState& state);

}  // namespace corvalith::studio
