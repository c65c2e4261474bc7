// The engine's slot of the Studio host: empty until the desktop program puts its
// Studio there at start-up, so a server without the desktop answers that the
// Studio runs in the app. Readers copy the reference and let go of the slot.
#pragma once

#include <memory>

#include "engine/error.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kStudioUnavailable =
    "The Studio runs in the Corvalith app on your computer. Open Corvalith there.";
inline constexpr std::string_view kStudioUnavailableHint =
    "The Studio needs the desktop app; this is the server or a browser.";

// Called once, by the desktop's start-up.
void set_studio_host(const Engine& engine, std::shared_ptr<studio::StudioHost> host);
// The host when the desktop attached one, else none (no error made of it).
[[nodiscard]] std::shared_ptr<studio::StudioHost> studio_host_if_present(const Engine& engine);
// The host, or 422 "studio_unavailable" when no desktop Studio is attached.
[[nodiscard]] EngineResult<std::shared_ptr<studio::StudioHost>> studio_host_or_unavailable(const Engine& engine);

}  // namespace corvalith::engine
