// The Studio's part of the quit, on the window's thread: the whole state taken out of
// its slot, every output stopped at once within a deadline, the views and the engine
// released, the collection saved, and the queued saves waited for.
#pragma once

#include <chrono>

#include "studio/lifecycle/collection_files.hpp"

namespace corvalith::studio {

struct ExitDeadlines {
  std::chrono::milliseconds drain = std::chrono::seconds(3);
  std::chrono::milliseconds saves = std::chrono::seconds(6);
};

// True when the Studio closed cleanly: its state was free and every output reported
// its stop within the drain deadline. Unfinished saves are logged and don't change it.
[[nodiscard]] bool close_studio_at_exit(const StudioContext& context, ExitDeadlines deadlines = {});

}  // namespace corvalith::studio
